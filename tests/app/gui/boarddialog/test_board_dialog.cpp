/*
 * Checks how plan names are shortened, suggested and validated, how the dialog is sized, placed
 * and paged, and how an operator picks an existing plan or names a new one. The helpers are tested
 * on plain values; the dialog tests click real widgets. Naming a plan opens a keyboard and
 * sometimes a message box, each in a nested event loop that blocks the click, so a when_shown
 * watch has to be armed before the click that opens its window. The outcome is then read from
 * selected_board(), which stays empty when nothing was chosen.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTranslator>

#include "app/gui/boarddialog/board_dialog.h"
#include "app/gui/boarddialog/board_names.h"
#include "app/gui/boarddialog/plan_name_check.h"
#include "app/screen_fit.h"
#include "core/program_dir.h"
#include "keyboard/keyboard_dialog.h"
#include "tests/app/gui/boarddialog/modal_helpers.h"

namespace tarvel::app::test {
namespace {

using keyboard::KeyboardDialog;

// Numbers start at 0 and are padded to two digits, so plans(9) ends with "plan 08.uzf". With the
// padding, alphabetical and numeric order agree for up to 100 names, and the expected pages do not
// depend on sorting.
QStringList plans(int count) {
    QStringList names;
    for (int i = 0; i < count; ++i) {
        names.append(QStringLiteral("plan %1.uzf").arg(i, 2, 10, QLatin1Char('0')));
    }
    return names;
}

// The last five characters survive, after three dots. With a limit of 60, the 70-character name
// keeps 60 - 3 - 5 = 52 leading letters; with a limit of 12, "board 12345.uzf" keeps four, "boar".
// A name exactly at the limit is left alone.
TEST(BoardNames, ShortensLongNamesToExactlyTheLimit) {
    const QString seventy = QString(65, QLatin1Char('a')) + QStringLiteral("b.uzf");
    EXPECT_EQ(get_shortened_name(seventy, 60), QString(52, QLatin1Char('a')) + "...b.uzf");
    EXPECT_EQ(get_shortened_name(seventy, 60).size(), 60);
    EXPECT_EQ(get_shortened_name(QString(60, 'x'), 60), QString(60, 'x'));
    EXPECT_EQ(get_shortened_name(QStringLiteral("board 12345.uzf"), 12), "boar...5.uzf");
}

// The lowest gap counts, not the highest number plus one: with "board 2.uzf" present, 1 is still
// free. The entry "board 1" without the extension does not occupy the number.
TEST(BoardNames, DefaultNameIsTheFirstFreeNumber) {
    EXPECT_EQ(get_default_board_name({}), QStringLiteral("board 1"));
    EXPECT_EQ(get_default_board_name({"board 1.uzf", "board 2.uzf"}), "board 3");
    EXPECT_EQ(get_default_board_name({"board 2.uzf", "board 1"}), "board 1");
}

TEST(BoardNames, RefusesNamesThatLeaveThePlanDirectoryOrAFlashDriveRefuses) {
    for (const char* bad :
         {"a/b", "..", ".", "a\\b", "a:b", "what?", "a*", "<x>", "a|b", "\"q\""}) {
        EXPECT_EQ(check_plan_name(QString::fromUtf8(bad)), PlanNameVerdict::BAD_CHARACTERS) << bad;
    }
    // The NUL is joined in as a QChar because a name passed as a C string, like those in the loop
    // above, would end at it and arrive as plain "a".
    EXPECT_EQ(check_plan_name(QStringLiteral("a") + QChar(0) + "b"),
              PlanNameVerdict::BAD_CHARACTERS);
    EXPECT_EQ(check_plan_name(QStringLiteral("a\tb")), PlanNameVerdict::BAD_CHARACTERS);
    // Dots are refused only when they are the whole name, as "." and ".." are; "..a" and a foreign
    // extension such as "x.y" pass.
    for (const char* good : {"board 1", "плата-2_v1.uzf", "..a", "x.y"}) {
        EXPECT_EQ(check_plan_name(QString::fromUtf8(good)), PlanNameVerdict::VALID) << good;
    }
}

// 255 bytes with ".uzf" is what FAT, exFAT and ext4 take; Cyrillic letters are two bytes each.
TEST(BoardNames, RefusesNamesLongerThanTheFileSystemsTake) {
    struct Case {
        QString name;
        PlanNameVerdict verdict;
    };
    // A missing ".uzf" is counted in, a present one is not counted twice: 251 letters + 4 = 255
    // bytes fit with or without it, 252 + 4 = 256 do not. In Cyrillic 125 letters make 250 + 4 =
    // 254 bytes and 126 make 256, so the limit is on UTF-8 bytes, not characters.
    const Case cases[] = {
        {QString(251, QLatin1Char('a')), PlanNameVerdict::VALID},
        {QString(252, QLatin1Char('a')), PlanNameVerdict::TOO_LONG},
        {QString(251, QLatin1Char('a')) + ".uzf", PlanNameVerdict::VALID},
        {QString(300, QLatin1Char('a')), PlanNameVerdict::TOO_LONG},
        {QString(125, QChar(0x0436)), PlanNameVerdict::VALID},
        {QString(126, QChar(0x0436)), PlanNameVerdict::TOO_LONG},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(check_plan_name(c.name), c.verdict) << c.name.size();
    }
}

// The size is settled first: the wanted one, cut to the available area but not below the minimum.
// Then it is centred over the main window and pushed back onto the screen, the top left corner
// winning when not everything fits.
TEST(ScreenFit, CentresOverTheMainWindowButStaysOnTheScreen) {
    struct Case {
        QSize wanted;
        QSize minimum;
        QRect over;
        QRect available;
        QRect placed;
    };
    const QSize form(700, 640);
    const QSize small(400, 300);
    // Desk row: x = 101 + (1001 - 700) / 2 = 251, y = 50 + (800 - 640) / 2 = 130. Partly off the
    // screen: x = -300 + 50 = -250 becomes 0, and y = 700 - 20 = 680 becomes 1024 - 640 = 384, the
    // lowest place where the form still fits.
    const Case cases[] = {
        // The instrument's screens: the form is taller than they are.
        {form, small, {0, 0, 800, 480}, {0, 0, 800, 480}, {50, 0, 700, 480}},
        {form, small, {0, 0, 1024, 600}, {0, 0, 1024, 600}, {162, 0, 700, 600}},
        // A desk: centred, offsets truncated toward zero.
        {form, small, {101, 50, 1001, 800}, {0, 0, 1280, 1024}, {251, 130, 700, 640}},
        // A main window partly off the screen, or beside a panel.
        {form, small, {-300, 700, 800, 600}, {0, 0, 1280, 1024}, {0, 384, 700, 640}},
        {form, small, {0, 0, 800, 480}, {0, 30, 800, 450}, {50, 30, 700, 450}},
        // Content that needs more than the screen keeps its top left corner on it.
        {form, {820, 500}, {0, 0, 800, 480}, {0, 0, 800, 480}, {0, 0, 820, 500}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fit_on_screen(c.wanted, c.minimum, c.over, c.available), c.placed)
            << c.over.x() << "," << c.over.y() << " " << c.available.width() << "x"
            << c.available.height();
    }
}

// Pages count from 1, and 0 stands for an empty list. Steps beyond either end leave the page where
// it is, which the single step back and the five steps forward try on lists of at most three
// pages.
TEST(Slider, PagesEightNamesAtATime) {
    struct Case {
        int names;
        int pages;
        int on_last_page;
    };
    for (const Case& c :
         {Case{0, 0, 0}, Case{8, 1, 8}, Case{9, 2, 1}, Case{16, 2, 8}, Case{17, 3, 1}}) {
        Slider slider(plans(c.names));
        EXPECT_EQ(slider.total_pages(), c.pages) << c.names;
        EXPECT_EQ(slider.current_page(), c.pages == 0 ? 0 : 1) << c.names;
        slider.go_to_prev();
        EXPECT_EQ(slider.current_page(), c.pages == 0 ? 0 : 1) << c.names;
        for (int i = 0; i < 5; ++i) {
            slider.go_to_next();
        }
        EXPECT_EQ(slider.current_page(), c.pages) << c.names;
        // For 17 names the last page starts at index (3 - 1) * 8 = 16 and holds one name. For no
        // names the start is negative, but the middle of an empty list is empty as well.
        EXPECT_EQ(slider.get_files_on_page(), plans(c.names).mid((c.pages - 1) * 8)) << c.names;
        EXPECT_EQ(slider.get_files_on_page().size(), c.on_last_page) << c.names;
    }
}

// What an operator sees of the dialog at one moment, copied out of the widgets so that a later
// click cannot change it.
struct Shown {
    QStringList labels;
    QString page;
    bool up;
    bool down;
};

// Looks the widgets up by object name and uses them unchecked, so renaming label_page, btn_up or
// btn_down in the form breaks this helper.
Shown shown(const BoardDialog& dialog) {
    Shown s;
    for (const QPushButton* button : dialog.plan_buttons()) {
        s.labels.append(button->text());
    }
    s.page = dialog.findChild<QLabel*>(QStringLiteral("label_page"))->text();
    s.up = dialog.findChild<QPushButton*>(QStringLiteral("btn_up"))->isEnabled();
    s.down = dialog.findChild<QPushButton*>(QStringLiteral("btn_down"))->isEnabled();
    return s;
}

// Delivers the press and release directly and returns when the handler is done; if the handler
// opens a modal window, that is after the window has closed. A disabled button ignores the click.
void touch(BoardDialog& dialog, const char* name) {
    QTest::mouseClick(dialog.findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
}

TEST(BoardDialog, PagesThroughPlanButtonsEightToAPage) {
    struct Case {
        int names;
        QStringList pages;  // the page labels from first to last
    };
    // An empty list still has one expected entry, an empty label, so the loop below also checks
    // that both arrows are disabled then.
    const Case cases[] = {{0, {""}},
                          {8, {"1 / 1"}},
                          {9, {"1 / 2", "2 / 2"}},
                          {16, {"1 / 2", "2 / 2"}},
                          {17, {"1 / 3", "2 / 3", "3 / 3"}}};
    for (const Case& c : cases) {
        BoardDialog dialog(plans(c.names), 0, 0, 800, 600, false);
        dialog.show();
        for (int p = 0; p < c.pages.size(); ++p) {
            const Shown s = shown(dialog);
            EXPECT_EQ(s.page, c.pages[p]) << c.names;
            EXPECT_EQ(s.labels, plans(c.names).mid(p * 8, 8)) << c.names;
            EXPECT_EQ(s.up, p > 0) << c.names << " page " << p;
            EXPECT_EQ(s.down, p + 1 < c.pages.size()) << c.names << " page " << p;
            // On the last page the button is disabled, so this click must change nothing.
            touch(dialog, "btn_down");
        }
        // One step up from the last page must land on the one before it, "2 / 3" for 17 names. Had
        // the extra click down been counted, the label would still read "3 / 3".
        touch(dialog, "btn_up");
        if (c.pages.size() > 1) {
            EXPECT_EQ(shown(dialog).page, c.pages[c.pages.size() - 2]) << c.names;
        }
    }
}

TEST(BoardDialog, APlanButtonSelectsTheFullName) {
    // 66 letters and ".uzf" make 70 characters, over the 60 a button shows. The text is therefore
    // shortened, while the selection has to return all 70.
    const QString long_name = QString(66, QLatin1Char('p')) + QStringLiteral(".uzf");
    BoardDialog dialog({QStringLiteral("a.uzf"), long_name}, 0, 0, 800, 600, false);
    dialog.show();
    EXPECT_FALSE(dialog.selected_board());
    ASSERT_EQ(dialog.plan_buttons().size(), 2);
    QPushButton* button = dialog.plan_buttons()[1];
    EXPECT_EQ(button->text(), get_shortened_name(long_name, 60));
    EXPECT_GE(button->minimumWidth(), BoardDialog::BUTTON_WIDTH);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(dialog.selected_board(), long_name);
    EXPECT_FALSE(dialog.isVisible());
}

// "&" marks a keyboard mnemonic in a button's text; a plan name shows as typed.
TEST(BoardDialog, APlanNameWithAnAmpersandShowsAsTyped) {
    BoardDialog dialog({QStringLiteral("R&D.uzf")}, 0, 0, 800, 600, false);
    dialog.show();
    ASSERT_EQ(dialog.plan_buttons().size(), 1);
    // Qt draws "&&" as a single "&", so the button's text differs from the file name. The
    // selection below must come back without the doubling.
    EXPECT_EQ(dialog.plan_buttons()[0]->text(), QStringLiteral("R&&D.uzf"));
    QTest::mouseClick(dialog.plan_buttons()[0], Qt::LeftButton);
    EXPECT_EQ(dialog.selected_board(), QStringLiteral("R&D.uzf"));
}

TEST(BoardDialog, IsCentredOverTheMainWindowOnTheScreenWithoutACloseButton) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect main(screen.x() + 11, screen.y() + 7, screen.width() - 21, screen.height() - 9);
    // The last argument asks for a hidden mouse pointer, checked below as the blank cursor shape.
    BoardDialog dialog({}, main.x(), main.y(), main.width(), main.height(), true);
    EXPECT_EQ(dialog.x(), main.x() + (main.width() - dialog.width()) / 2);
    // The vertical place is not compared with a number: the dialog may be as tall as the screen
    // and be moved for that, so it need only lie fully on it.
    EXPECT_TRUE(screen.contains(dialog.geometry())) << dialog.y() << " " << dialog.height();
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(dialog.cursor().shape(), Qt::BlankCursor);
}

// Opens the keyboard of the new-plan button and runs `on_keyboard` on it.
void new_plan(BoardDialog& dialog, std::function<void(KeyboardDialog*)> on_keyboard) {
    // Armed before the click, because touch() returns only after the keyboard has closed; the
    // watch's timer fires inside the keyboard's own event loop. For the same reason callers may
    // capture their locals by reference.
    when_shown<KeyboardDialog>(std::move(on_keyboard));
    touch(dialog, "btn_create_board");
}

// Replaces the suggested name at once instead of typing key by key. Whatever OK leads to may run
// inside this click, so a watch for a following message box has to be armed beforehand.
void type_and_confirm(KeyboardDialog* keyboard, const QString& text) {
    keyboard->line_edit()->setText(text);
    keyboard->english_keyboard()->key(QStringLiteral("btn_ok"))->click();
}

TEST(BoardDialog, NamesANewPlanOnTheEnglishKeyboard) {
    const QStringList existing = {QStringLiteral("board 1.uzf"), QStringLiteral("board 2.uzf")};
    struct Case {
        QString typed;
        QString selected;
    };
    // An empty `typed` here means that the suggestion is confirmed as it stands. An extension
    // already typed is recognised in any case and kept as written; otherwise ".uzf" is added.
    for (const Case& c : {Case{"", "board 3.uzf"}, Case{"report.UZF", "report.UZF"},
                          Case{"report", "report.uzf"}}) {
        BoardDialog dialog(existing, 0, 0, 800, 600, true);
        dialog.show();
        new_plan(dialog, [&](KeyboardDialog* keyboard) {
            EXPECT_EQ(keyboard->line_edit()->text(), QStringLiteral("board 3"));
            EXPECT_EQ(keyboard->language(), QStringLiteral("en"));
            EXPECT_FALSE(keyboard->russian_keyboard()->isVisible());
            EXPECT_EQ(keyboard->english_keyboard()->key("btn_cancel")->text(), "Отмена");
            EXPECT_EQ(keyboard->size(), dialog.size());
            EXPECT_EQ(keyboard->cursor().shape(), Qt::BlankCursor);
            auto* prompt = qobject_cast<QLabel*>(keyboard->vertical_layout()->itemAt(0)->widget());
            ASSERT_NE(prompt, nullptr);
            EXPECT_EQ(prompt->text(), QStringLiteral("Введите имя нового плана тестирования"));
            type_and_confirm(keyboard, c.typed.isEmpty() ? keyboard->line_edit()->text() : c.typed);
        });
        EXPECT_EQ(dialog.selected_board(), c.selected);
        EXPECT_FALSE(dialog.isVisible());
    }
}

// The steps nest, each watch being armed before the action that opens its window: "Board 1" raises
// the question, "Нет" brings the keyboard back, "BOARD 1" raises the question again, and "Да"
// opens the plan. Names are compared without regard to case.
TEST(BoardDialog, AnExistingNameIsOpenedOnlyWhenTheOperatorSaysSo) {
    BoardDialog dialog({QStringLiteral("board 1.uzf")}, 0, 0, 800, 600, false);
    dialog.show();
    int questions = 0;
    new_plan(dialog, [&](KeyboardDialog* keyboard) {
        when_shown<QMessageBox>([&](QMessageBox* box) {
            ++questions;
            EXPECT_TRUE(box->text().contains(QStringLiteral("Открыть существующий план?")));
            when_shown<KeyboardDialog>([&](KeyboardDialog* again) {
                // After a refusal the keyboard offers the first free name again, not the text that
                // was refused.
                EXPECT_EQ(again->line_edit()->text(), QStringLiteral("board 2"));
                when_shown<QMessageBox>([&](QMessageBox* second) {
                    ++questions;
                    answer(second, QStringLiteral("Да"));
                });
                type_and_confirm(again, QStringLiteral("BOARD 1"));
            });
            answer(box, QStringLiteral("Нет"));
        });
        type_and_confirm(keyboard, QStringLiteral("Board 1"));
    });
    EXPECT_EQ(questions, 2);
    // The existing file under its own name, not the typed one.
    EXPECT_EQ(dialog.selected_board(), QStringLiteral("board 1.uzf"));
}

TEST(BoardDialog, EmptyOrUnsafeNamesAndCancelKeepTheDialogOpen) {
    BoardDialog dialog({}, 0, 0, 800, 600, false);
    dialog.show();
    QStringList messages;
    for (const QString& typed : {QString(), QStringLiteral("../x"), QStringLiteral("a:b"),
                                 QString(300, QLatin1Char('n'))}) {
        new_plan(dialog, [&](KeyboardDialog* keyboard) {
            when_shown<QMessageBox>([&](QMessageBox* box) {
                // Read as rendered text, because the list of forbidden characters contains "<" and
                // ">", which would look different in markup.
                messages.append(shown_text(box));
                answer(box, QStringLiteral("OK"));
            });
            type_and_confirm(keyboard, typed);
        });
    }
    // No message box is watched for here: cancelling has to close the keyboard without any
    // question or complaint.
    new_plan(dialog, [](KeyboardDialog* keyboard) {
        keyboard->english_keyboard()->key(QStringLiteral("btn_cancel"))->click();
    });
    // One message for each of the four typed names, in the order of the list above: empty, "../x",
    // "a:b", and 300 letters.
    ASSERT_EQ(messages.size(), 4);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Пустое имя не допустимо.")));
    EXPECT_TRUE(messages[3].startsWith(QStringLiteral("Имя плана слишком длинное")));
    EXPECT_TRUE(messages[1].startsWith(
        QStringLiteral("Имя плана не может содержать символы < > : \" / \\ | ? * и")))
        << messages[1].toStdString();
    EXPECT_FALSE(dialog.selected_board());
    EXPECT_TRUE(dialog.isVisible());
}

TEST(BoardDialog, APulledDriveClosesTheKeyboardAndTheDialogWithoutASelection) {
    BoardDialog dialog({QStringLiteral("a.uzf")}, 0, 0, 800, 600, false);
    KeyboardDialog* open_keyboard = nullptr;
    // Queued so that it runs once exec() below has started its event loop; the drive is then
    // pulled while two modal loops are nested.
    QTimer::singleShot(0, &dialog, [&] {
        new_plan(dialog, [&](KeyboardDialog* keyboard) {
            open_keyboard = keyboard;
            keyboard->line_edit()->setText(QStringLiteral("typed"));
            dialog.force_close();
        });
    });
    dialog.exec();
    // The pointer just proves that the keyboard was opened; the keyboard may be gone by now, so it
    // must not be dereferenced.
    EXPECT_NE(open_keyboard, nullptr);
    EXPECT_FALSE(dialog.selected_board());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(BoardDialog, APulledDriveClosesTheQuestionAndALateAnswerSelectsNothing) {
    // No answer: the closed question reads as "Нет"; a touch already on its way gives its own.
    for (const QString& late : {QString(), QStringLiteral("Нет"), QStringLiteral("Да")}) {
        BoardDialog dialog({QStringLiteral("a.uzf")}, 0, 0, 800, 600, false);
        dialog.show();
        int keyboards = 0;
        QPointer<QTimer> second_keyboard;
        new_plan(dialog, [&](KeyboardDialog* keyboard) {
            ++keyboards;
            when_shown<QMessageBox>([&](QMessageBox* box) {
                // Stands by for a keyboard that must not come: "Нет" normally leads back to the
                // keyboard, but here the dialog behind it is already closed. If one does open, it
                // is counted and closed so that the test can end.
                second_keyboard = when_shown<KeyboardDialog>([&](KeyboardDialog* again) {
                    ++keyboards;
                    again->close();
                });
                dialog.force_close();
                EXPECT_FALSE(box->isVisible());
                // The box is hidden by now but still exists within this callback, so its buttons
                // can be clicked like a touch that arrives late.
                if (!late.isEmpty()) {
                    answer(box, late);
                }
            });
            type_and_confirm(keyboard, QStringLiteral("A"));
        });
        // A watch that has not fired keeps running and would act on a keyboard of a later round
        // through references to dead locals. If it has fired, the QPointer is null and the delete
        // does nothing.
        delete second_keyboard.data();
        EXPECT_EQ(keyboards, 1) << "a keyboard over the closed dialog; late answer "
                                << late.toStdString();
        EXPECT_FALSE(dialog.selected_board()) << late.toStdString();
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST(BoardDialog, SpeaksEnglishWithTheTranslation) {
    QTranslator translator;
    ASSERT_TRUE(
        translator.load(core::runtime_path(QStringLiteral("app/gui/super_translate_en.qm"))));
    // Installed before the dialog is made, since texts set during construction are not translated
    // afterwards by themselves.
    QCoreApplication::installTranslator(&translator);
    BoardDialog dialog({}, 0, 0, 800, 600, false);
    dialog.show();
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("btn_create_board"))->text(),
              QStringLiteral("New test plan"));
    // Each round adds three texts: the prompt, the cancel key and the message. Indexes 0 to 2
    // belong to the empty name, 3 to 5 to "a:b".
    QStringList seen;
    for (const QString& typed : {QString(), QStringLiteral("a:b")}) {
        new_plan(dialog, [&](KeyboardDialog* keyboard) {
            seen.append(
                qobject_cast<QLabel*>(keyboard->vertical_layout()->itemAt(0)->widget())->text());
            seen.append(keyboard->russian_keyboard()->key(QStringLiteral("btn_cancel"))->text());
            when_shown<QMessageBox>([&](QMessageBox* box) {
                seen.append(shown_text(box));
                answer(box, QStringLiteral("OK"));
            });
            type_and_confirm(keyboard, typed);
        });
    }
    QCoreApplication::removeTranslator(&translator);
    ASSERT_EQ(seen.size(), 6);
    EXPECT_EQ(seen[0], QStringLiteral("Enter the name of the new test plan"));
    EXPECT_EQ(seen[1], QStringLiteral("Cancel"));
    EXPECT_TRUE(seen[2].startsWith(QStringLiteral("An empty name is not allowed.")))
        << seen[2].toStdString();
    EXPECT_TRUE(seen[5].startsWith(
        QStringLiteral("A plan name cannot contain the characters < > : \" / \\ | ? * or")))
        << seen[5].toStdString();
}

}  // namespace
}  // namespace tarvel::app::test
