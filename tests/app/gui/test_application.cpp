// Application is the program's QApplication, so this test program makes no application
// object of its own: each test constructs one from a command line.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "app/gui/application.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/program_dir.h"
#include "tests/support/test_support.h"

namespace tarvel::app {
namespace {

// A command line that outlives the Application made from it.
class CommandLine {
  public:
    explicit CommandLine(const QStringList& arguments) {
        for (const QString& a : QStringList{"tarvel-k"} + arguments) {
            storage_.push_back(a.toUtf8());
        }
        for (QByteArray& a : storage_) {
            pointers_.push_back(a.data());
        }
        pointers_.push_back(nullptr);
        argc_ = static_cast<int>(storage_.size());
    }
    int& argc() { return argc_; }
    char** argv() { return pointers_.data(); }

  private:
    std::vector<QByteArray> storage_;
    std::vector<char*> pointers_;
    int argc_ = 0;
};

enum class Translation { BUILT, MISSING, EMPTY };

struct TranslationCase {
    QStringList arguments;
    Translation file;
    QString language;
    QStringList log_lines;
};

TEST(Application, LoadsTheTranslation) {
    const std::vector<TranslationCase> cases = {
        {{},
         Translation::BUILT,
         "ru",
         {"INFO - application.load_translation: Russian translation installed"}},
        {{"--en"},
         Translation::BUILT,
         "en",
         {"INFO - application.load_translation: English translation installed"}},
        {{"--en"},
         Translation::MISSING,
         "ru",
         {"ERROR - application.load_translation: Can not install translation!",
          "INFO - application.load_translation: Russian translation installed"}},
        {{"--en"},
         Translation::EMPTY,
         "ru",
         {"ERROR - application.load_translation: Can not install translation!",
          "INFO - application.load_translation: Russian translation installed"}},
    };
    for (const TranslationCase& c : cases) {
        SCOPED_TRACE(c.log_lines.join(" / ").toStdString());
        QTemporaryDir program_dir;
        ASSERT_TRUE(program_dir.isValid());
        if (c.file != Translation::BUILT) {
            ASSERT_TRUE(QDir(program_dir.path()).mkpath("app/gui"));
            core::set_program_dir(program_dir.path());
        }
        if (c.file == Translation::EMPTY) {
            QFile empty(program_dir.filePath("app/gui/super_translate_en.qm"));
            ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        }
        CommandLine command_line(c.arguments);
        QString language;
        bool english = false;
        QString yes;
        const QString err = test::capture_stderr([&] {
            Application app(command_line.argc(), command_line.argv());
            language = app.property("language").toString();
            english = app.settings().english;
            yes = QCoreApplication::translate("t", "Да");
        });
        core::set_program_dir(test::build_root());

        EXPECT_EQ(language, c.language);
        EXPECT_EQ(english, c.language == "en");
        EXPECT_EQ(yes, c.language == "en" ? "Yes" : "Да");
        QStringList lines = err.split('\n', Qt::SkipEmptyParts);
        lines = lines.filter(" - ");
        ASSERT_EQ(lines.size(), c.log_lines.size()) << err.toStdString();
        for (int i = 0; i < lines.size(); ++i) {
            EXPECT_TRUE(lines[i].endsWith(c.log_lines[i])) << lines[i].toStdString();
        }
    }
}

TEST(Application, AcceptsKnownWindowTypesInAnyCase) {
    const std::vector<std::pair<QStringList, QString>> cases = {
        {{}, "pc"}, {{"--window", "EMBEDDED"}, "embedded"}, {{"--window=Pc"}, "pc"}};
    for (const auto& [arguments, type] : cases) {
        CommandLine command_line(arguments);
        Application app(command_line.argc(), command_line.argv());
        EXPECT_EQ(app.settings().window_type, type);
        EXPECT_EQ(app.start_app(), 0);
    }
}

TEST(Application, RejectsOtherWindowTypes) {
    for (const QStringList& arguments :
         {QStringList{"--window", "tablet"}, QStringList{"--window"}, QStringList{"--window="}}) {
        CommandLine command_line(arguments);
        EXPECT_THROW(Application(command_line.argc(), command_line.argv()), ValueError)
            << arguments.join(' ').toStdString();
    }
}

TEST(Application, MalformedCommandLinesExitBeforeAnyWindow) {
    CommandLine command_line({"--s"});
    try {
        Application app(command_line.argc(), command_line.argv());
        FAIL();
    } catch (const appcore::OptionParserExit& exit) {
        EXPECT_EQ(exit.status(), 2);
    }
}

class Thrower : public QObject {
  public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            throw RuntimeError("escaped from a handler");
        }
        return QObject::event(event);
    }
};

// Errors escaping event handlers, in the GUI thread or a worker thread, reach the error
// window in the GUI thread, and the program goes on. The window's language follows --en even
// when the English translation is missing.
TEST(Application, EscapedErrorsReachTheErrorWindowAndTheProgramGoesOn) {
    QTemporaryDir without_translation;
    ASSERT_TRUE(without_translation.isValid());
    core::set_program_dir(without_translation.path());
    CommandLine command_line({"--en"});
    Application app(command_line.argc(), command_line.argv());
    core::set_program_dir(test::build_root());
    ASSERT_EQ(app.property("language").toString(), "ru");

    QThread worker_thread;
    worker_thread.start();
    Thrower in_gui, in_worker;
    in_worker.moveToThread(&worker_thread);
    QCoreApplication::postEvent(&in_gui, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&in_worker, new QEvent(QEvent::User));

    QStringList shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        EXPECT_EQ(box->thread(), app.thread());
        EXPECT_TRUE(box->text().contains("An error occurred")) << box->text().toStdString();
        shown << box->informativeText();
        box->buttons().front()->click();
        if (shown.size() == 2) {
            poll.stop();
            QTimer::singleShot(0, [] { QCoreApplication::exit(7); });
        }
    });
    poll.start(0);
    const QString err = test::capture_stderr([&] { EXPECT_EQ(app.exec(), 7); });
    worker_thread.quit();
    worker_thread.wait();
    EXPECT_EQ(shown, QStringList({"escaped from a handler", "escaped from a handler"}));
    EXPECT_EQ(err.count("tarvel::RuntimeError: escaped from a handler"), 2) << err.toStdString();
}

}  // namespace
}  // namespace tarvel::app

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    tarvel::core::set_logger();
    tarvel::core::set_program_dir(tarvel::test::build_root());
    return RUN_ALL_TESTS();
}
