#pragma once

// A working directory of the test's own while it lives; the previous one comes back
// afterwards. The program reads "cur.ini" from its working directory, so the run tree's copy
// is placed there unless the test writes its own.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/support/test_support.h"

namespace tarvel::test {

class WorkingDirectory {
  public:
    enum class CurIni { FROM_RUN_TREE, NONE };

    explicit WorkingDirectory(CurIni cur_ini = CurIni::FROM_RUN_TREE)
        : previous_(QDir::currentPath()) {
        if (cur_ini == CurIni::FROM_RUN_TREE) {
            QFile::copy(build_root() + QStringLiteral("/cur.ini"), filePath("cur.ini"));
        }
        QDir::setCurrent(dir_.path());
    }
    ~WorkingDirectory() { QDir::setCurrent(previous_); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

  private:
    QTemporaryDir dir_;
    QString previous_;
};

}  // namespace tarvel::test
