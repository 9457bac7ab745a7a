#pragma once

// The measurer a channel path names, made the way the measuring worker makes it, so that every
// tool that takes channel paths gets the same measurer for the same path.

#include <QString>
#include <memory>

#include "core/ivmeasurer/iv_measurer_base.h"
#include "core/ivmeasurer/iv_measurer_ravo10.h"
#include "core/ivmeasurer/measurer_clock.h"

namespace tarvel::appcore {

inline const QString VIRTUAL_CHANNEL_PATH = QStringLiteral("virtual");

bool is_virtual_path(const QString& path);
// A device address for the RAVO10 library: the path contains "com:".
bool is_hardware_path(const QString& path);

// Absolute path of the compatibility file of hardware measurers: the file that TARVEL_CUR_INI
// names (the launchers of an installation set it), else "cur.ini" in the working directory.
QString compatibility_file_path();

// A simulated measurer, open when returned. A null clock means the steady clock.
std::unique_ptr<core::IVMeasurerBase> create_virtual_measurer(
    std::shared_ptr<core::MeasurerClock> clock = nullptr);

// A RAVO10 measurer for the address, checked against the compatibility file and not yet
// opened. The safe-opening errors (BadFirmwareVersion among them) leave it.
std::unique_ptr<core::IVMeasurerRAVO10> create_ravo10_measurer(const QString& url,
                                                               bool force_open = false);

// An Orla network measurer's address: it begins with "xmlrpc://" in any letter case.
bool is_network_path(const QString& path);

// An Orla measurer for the address, its host checked by opening and closing it once, not yet
// opened. An address of another form is a ValueError, an unreachable device a RuntimeError.
std::unique_ptr<core::IVMeasurerBase> create_orla_measurer(const QString& url);

// The measurer of a channel path for the command-line tools, opened once and ready to measure:
// as create_measurer, and an Orla measurer for a network address, whose host check is its
// opening (each opening costs the network device several requests); ValueError naming the
// path forms for any other path. The live view has no network measurers.
std::unique_ptr<core::IVMeasurerBase> create_tool_measurer(const QString& path);

// The measurer of a channel path: simulated for "virtual", RAVO10 for a device address (not
// yet opened), null for any other path.
std::unique_ptr<core::IVMeasurerBase> create_measurer(
    const QString& path, bool force_open = false,
    std::shared_ptr<core::MeasurerClock> clock = nullptr);

}  // namespace tarvel::appcore
