#!/usr/bin/env python3
"""The scripting peer of board_files_bench: opens and saves the same plan archive with
zipfile + json + jsonschema (the same schema), the way a typical scripting stack reads it.

    bench/board_files_peer.py PLAN.uzf SCHEMA.json [REPEATS]

Prints the best time of open (read, validate, build the board's records) and of save (the
document and image to a new stored archive, flushed to the device and renamed over the old
one) in milliseconds, and the peak resident memory of opening.
"""
import json
import os
import resource
import sys
import tempfile
import time
import zipfile

try:
    import jsonschema
except ImportError:  # measured without validation then, and said so
    jsonschema = None


class Pin:
    def __init__(self, obj):
        self.x, self.y = obj["x"], obj["y"]
        self.comment = obj.get("comment")
        self.curves = [(c["measurement_settings"], c["voltages"], c["currents"],
                        c.get("is_reference")) for c in obj["iv_curves"]]


def open_plan(path, schema):
    with zipfile.ZipFile(path) as archive:
        name = next(n for n in archive.namelist() if n.endswith(".json"))
        document = json.loads(archive.read(name))
        image = [archive.read(n) for n in archive.namelist() if n.endswith(".png")]
    if schema is not None:
        jsonschema.validate(document, schema)
    elements = [[Pin(p) for p in e["pins"]] for e in document["elements"]]
    return document, image, elements


def save_plan(path, document, image):
    directory = os.path.dirname(os.path.abspath(path))
    fd, temporary = tempfile.mkstemp(dir=directory, suffix=".uzf")
    os.close(fd)
    with zipfile.ZipFile(temporary, "w", zipfile.ZIP_STORED) as archive:
        archive.writestr("plan.json", json.dumps(document, indent=1, ensure_ascii=False))
        for content in image:
            archive.writestr("plan.png", content)
    with open(temporary, "rb") as written:
        os.fsync(written.fileno())
    os.replace(temporary, path)
    os.sync()


def best(repeats, action):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        action()
        times.append((time.perf_counter() - start) * 1000)
    return min(times)


def main():
    plan, schema_path = sys.argv[1], sys.argv[2]
    repeats = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    schema = None
    if jsonschema is not None:
        with open(schema_path) as f:
            schema = json.load(f)
    rss_before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    document, image, _ = open_plan(plan, schema)
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    open_ms = best(repeats, lambda: open_plan(plan, schema))
    with tempfile.TemporaryDirectory(dir=os.path.dirname(os.path.abspath(plan))) as work:
        target = os.path.join(work, "plan.uzf")
        save_ms = best(repeats, lambda: save_plan(target, document, image))
    print(json.dumps({"open_ms": round(open_ms, 1), "save_ms": round(save_ms, 1),
                      "peak_open_MiB": round(peak / 1024, 1),
                      "extra_open_MiB": round((peak - rss_before) / 1024, 1),
                      "validated": schema is not None}))


if __name__ == "__main__":
    main()
