/*
 * Checks the plot widget through what a user or a caller can observe: axis ranges, drawn pixels,
 * exported files, the context menu, the mouse pointer and the items on the plot. The mouse helpers
 * take positions in the plot widget and send events straight to its canvas, after which the tests
 * read the cursors and the pointer shape. That shape is the application's override cursor, a stack
 * shared by the whole process, so the fixture empties it after each test. The last test looks at
 * the small widget that holds the plot.
 */
#include <gtest/gtest.h>
#include <qwt_plot_marker.h>
#include <qwt_plot_textlabel.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cmath>
#include <optional>

#include "core/elements/iv_curve.h"
#include "core/errors.h"
#include "tests/viewer/plot_fixture.h"
#include "viewer/viewer.h"

namespace tarvel::viewer::test {
namespace {

class Plot : public PlotFixture {
  protected:
    void TearDown() override {
        // Each restore takes off one level, so the loop runs until none is left. Otherwise a test
        // that stopped in the middle of a drag would pass its pointer on to the next one.
        while (QApplication::overrideCursor()) {
            QApplication::restoreOverrideCursor();
        }
    }

    // Empty lines are dropped, so a newline at the end of the file adds no entry. The check is an
    // EXPECT because an ASSERT cannot be used in a function that returns a value.
    QStringList read_lines(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    // No value means that no override is in force; otherwise this is the shape on top of the
    // stack.
    std::optional<Qt::CursorShape> pointer_shape() const {
        const QCursor* cursor = QApplication::overrideCursor();
        return cursor ? std::optional(cursor->shape()) : std::nullopt;
    }

    // Positions are given in the plot widget, while the canvas expects its own coordinates, so its
    // offset is taken off. release and move do the same.
    void press(const QPoint& pos, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(plot->canvas(), button, {}, pos - plot->canvas()->pos());
    }
    void release(const QPoint& pos) {
        QTest::mouseRelease(plot->canvas(), Qt::LeftButton, {}, pos - plot->canvas()->pos());
    }
    void move(const QPoint& pos) {
        // The event carries no pressed button, so a drag in these tests depends on what the plot
        // remembers from the press.
        QMouseEvent event(QEvent::MouseMove, pos - plot->canvas()->pos(), Qt::NoButton,
                          Qt::NoButton, {});
        QApplication::sendEvent(plot->canvas(), &event);
    }
};

// A missing x or y stands for a scale that is not given. The expected values are half ranges, with
// each axis running from minus to plus that value.
struct ScaleCase {
    double min_x, min_y;
    std::optional<double> x, y;
    double expected_x, expected_y;
};

TEST_F(Plot, AxesRunSymmetricallyAndNeverInsideTheBorders) {
    const double nan = std::nan("");
    // Signs are dropped and the larger of border and scale wins. In the second case x = -2.0 gives
    // 2.0, while y = -0.2 is raised to the border of 0.5. A NaN counts as not given, so its axis
    // falls back to the border.
    const ScaleCase cases[] = {
        {1.0, 0.5, 0.3, 10.0, 1.0, 10.0},
        {1.0, 0.5, -2.0, -0.2, 2.0, 0.5},
        {1.0, 0.5, std::nullopt, std::nullopt, 1.0, 0.5},
        {-3.0, -0.1, 2.0, 0.2, 3.0, 0.2},
        {1.0, 0.5, nan, 1.0, 1.0, 1.0},
        {1.0, 0.5, 1.0, 0.5, 1.0, 0.5},
    };
    for (const ScaleCase& c : cases) {
        // The borders come first because set_scale works out the range from the ones in force.
        plot->set_min_borders(c.min_x, c.min_y);
        plot->set_scale(c.x, c.y);
        EXPECT_EQ(plot->x_scale(), c.expected_x);
        EXPECT_EQ(plot->y_scale(), c.expected_y);
        EXPECT_EQ(plot->axisScaleDiv(QwtPlot::xBottom).interval(),
                  QwtInterval(-c.expected_x, c.expected_x));
        EXPECT_EQ(plot->axisScaleDiv(QwtPlot::yLeft).interval(),
                  QwtInterval(-c.expected_y, c.expected_y));
    }
    // Created after the loop, so the spy counts the signal from clear_min_borders alone.
    QSignalSpy borders(plot.get(), &IvcViewer::min_borders_changed);
    plot->clear_min_borders();
    EXPECT_EQ(borders.count(), 1);
    EXPECT_EQ(plot->get_min_borders(), std::make_pair(1.0, 0.5));
    // With no scale given the axes end at the default borders, 1.0 and 0.5, and a minor step has
    // to be less than half of each.
    plot->set_scale(std::nullopt, std::nullopt);
    const auto [step_x, step_y] = plot->get_minor_axis_step();
    EXPECT_GT(step_x, 0.0);
    EXPECT_LT(step_x, 0.5);
    EXPECT_GT(step_y, 0.0);
    EXPECT_LT(step_y, 0.25);
}

TEST_F(Plot, ACurveIsDrawnAsAClosedLoopInMilliamperes) {
    PlotCurve* curve = plot->add_curve();
    QSignalSpy changed(plot.get(), &IvcViewer::curve_changed);
    // IVCurve takes the currents first and then the voltages. Three points become four samples, as
    // the first is repeated to close the loop, and 0.001 A is drawn as 1.0.
    curve->set_curve(core::IVCurve({0.0, 0.001, 0.002}, {0.0, 1.0, 0.0}));
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(curve->dataSize(), 4u);
    const double ys[] = {0.0, 1.0, 2.0, 0.0};
    const double xs[] = {0.0, 1.0, 0.0, 0.0};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(curve->sample(i).x(), xs[i]);
        EXPECT_DOUBLE_EQ(curve->sample(i).y(), ys[i]);
    }
    // The length counts the points of the record, without the repeated one.
    EXPECT_EQ(curve->length(), 3);
    EXPECT_FALSE(curve->is_empty());
    EXPECT_TRUE(plot->check_non_empty_curves());

    curve->clear_curve();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(curve->is_empty());
    EXPECT_EQ(curve->length(), 0);
    EXPECT_EQ(curve->dataSize(), 0u);
    EXPECT_FALSE(plot->check_non_empty_curves());
}

// What the screen shows of the plot: the window's pixels, not a fresh rendering.
QImage on_screen(QWidget* widget) {
    // Runs the event loop so that waiting repaints reach the window. Without it the grab could
    // show the state before the change.
    QTest::qWait(50);
    // grabWindow counts from the corner of the window, so the widget's own corner is translated
    // first.
    const QPoint corner = widget->mapTo(widget->window(), QPoint(0, 0));
    return widget->screen()
        ->grabWindow(widget->window()->winId(), corner.x(), corner.y(), widget->width(),
                     widget->height())
        .toImage();
}

int pixels_near(const QImage& image, const QColor& color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The differences of the three channels are added up, so slightly blended shades still
            // count. For pure red, a pixel of (235, 20, 10) is 20 + 20 + 10 = 50 away and is
            // counted.
            if (std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green()) +
                    std::abs(pixel.blue() - color.blue()) <
                60) {
                ++count;
            }
        }
    }
    return count;
}

TEST_F(Plot, ANewCurveColourShowsAtOnce) {
    PlotCurve* curve = plot->add_curve();
    curve->set_curve(core::IVCurve({-0.002, 0.0, 0.002}, {-2.0, 0.0, 2.0}));
    curve->set_curve_params(QColor(255, 0, 0));
    EXPECT_GT(pixels_near(on_screen(plot->canvas()), Qt::red), 100);
    // The test asks for no replot here, so the new colour has to reach the screen through the
    // setter itself.
    curve->set_curve_params(QColor(0, 0, 255));
    const QImage image = on_screen(plot->canvas());
    EXPECT_GT(pixels_near(image, Qt::blue), 100);
    // Not one pixel of the old colour may be left behind.
    EXPECT_EQ(pixels_near(image, Qt::red), 0);
}

TEST_F(Plot, BrokenRecordsDrawWhatTheyHold) {
    PlotCurve* curve = plot->add_curve();
    curve->set_curve(Curve({0.0, 1.0, 2.0, 3.0}, {0.0, 0.001}));  // mismatched arrays
    // Points are paired up to the shorter array: two pairs, and a third sample to close the loop.
    EXPECT_EQ(curve->length(), 2);
    EXPECT_EQ(curve->dataSize(), 3u);
    // Curve takes the voltages first, unlike IVCurve. A pair with a NaN or an infinity is left
    // out, so just (2.0 V, 0.002 A) remains, drawn twice because of the closing sample.
    curve->set_curve(Curve({std::nan(""), 1.0, 2.0}, {0.0, INFINITY, 0.002}));
    ASSERT_EQ(curve->dataSize(), 2u);
    EXPECT_EQ(curve->sample(0), QPointF(2.0, 2.0));
    curve->set_curve(Curve());
    EXPECT_EQ(curve->dataSize(), 0u);
    // Painting the plot must also work with a curve that holds nothing.
    EXPECT_FALSE(plot->grab().isNull());
}

TEST_F(Plot, CurvesAreNamedByNumberAndStyledByParameter) {
    EXPECT_EQ(plot->add_curve()->curve_title(), "curve #1");
    EXPECT_EQ(plot->add_curve("Reference")->curve_title(), "Reference");
    PlotCurve* third = plot->add_curve();
    // The number is the curve's place in the list, so the one with its own title uses up number 2.
    EXPECT_EQ(third->curve_title(), "curve #3");
    EXPECT_EQ(plot->curves().size(), 3u);
    EXPECT_EQ(third->pen(), QPen(QColor(255, 0, 0, 200), 4));
    EXPECT_TRUE(third->testRenderHint(QwtPlotItem::RenderAntialiased));

    third->set_curve_params(QColor(0, 0, 255, 200));
    EXPECT_EQ(third->pen(), QPen(QColor(0, 0, 255, 200), 4));
    // A colour alone keeps the width of 4, and no argument gives black. A whole pen, as below,
    // replaces width and style too.
    third->set_curve_params();
    EXPECT_EQ(third->pen(), QPen(QColor(0, 0, 0, 200), 4));
    const QPen pen(Qt::green, 1, Qt::DashLine);
    third->set_curve_params(pen);
    EXPECT_EQ(third->pen(), pen);
    // The parameter accepts a number at compile time, so the wrong type is found when the call
    // runs.
    EXPECT_THROW(third->set_curve_params(42), TypeError);
}

TEST_F(Plot, ExportWritesQuotedColumnsAndEmptyCellsForShorterCurves) {
    QTemporaryDir dir;
    plot->add_curve()->set_curve(Curve({0.0, 1.5, -2.0}, {0.0, 1.5e-05, -0.00123456789}));
    plot->add_curve();  // holds no record: takes no part
    plot->add_curve("B")->set_curve(Curve({2.0, 3.0}, {0.001, 0.002}));
    QSignalSpy path_changed(plot.get(), &IvcViewer::default_path_changed);

    // The name does not end in .csv, so the suffix is added after the extension it already has.
    plot->export_ivc_to_file(dir.filePath("data.txt"));

    ASSERT_TRUE(QFile::exists(dir.filePath("data.txt.csv")));
    // Currents are written in amperes, not in the milliamperes of the drawing, and with five
    // significant digits: -0.00123456789 becomes -0.0012346. The second exported curve has two
    // points, so its cells in the third row stay empty.
    EXPECT_EQ(
        read_lines(dir.filePath("data.txt.csv")),
        QStringList({R"("curve #1 Voltage, V","curve #1 Current, A","B Voltage, V","B Current, A")",
                     "0.0,0.0,2.0,0.001", "1.5,1.5e-05,3.0,0.002", "-2.0,-0.0012346,,"}));
    ASSERT_EQ(path_changed.count(), 1);
    // The folder of the exported file becomes the default directory. Comparing QDir objects and
    // not texts ignores differences in how the path is spelled.
    EXPECT_EQ(QDir(path_changed[0][0].toString()), QDir(dir.path()));
    EXPECT_EQ(QDir(plot->default_directory()), QDir(dir.path()));

    plot->export_ivc_to_file(dir.filePath("kept.csv"));
    EXPECT_TRUE(QFile::exists(dir.filePath("kept.csv")));
    EXPECT_FALSE(QFile::exists(dir.filePath("kept.csv.csv")));
}

TEST_F(Plot, ExportWithoutDialogUsesATimeStampedNameInTheDefaultDirectory) {
    QTemporaryDir dir;
    plot->add_curve()->set_curve(core::IVCurve());
    plot->set_path_to_directory(dir.path());
    // With false no dialog opens, so the name and the folder come from the plot itself.
    plot->export_ivc(false);
    const QStringList files = QDir(dir.path()).entryList({"ivc_*.csv"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QRegularExpression(R"(^ivc_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.csv$)")
                    .match(files[0])
                    .hasMatch())
        << files[0].toStdString();
    // One heading line and the two points of a default IVCurve.
    EXPECT_EQ(read_lines(dir.filePath(files[0])).size(), 3);
}

TEST_F(Plot, ExportErrorsReachTheCaller) {
    QTemporaryDir dir;
    plot->add_curve()->set_curve(core::IVCurve());
    // A plain file in place of a folder makes the write fail for every user, even one whom
    // permission bits do not stop.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(plot->export_ivc_to_file(dir.filePath("file/x.csv")), OSError);

    // A default directory that has become a file cannot be created again.
    ASSERT_TRUE(QDir(dir.path()).mkdir("gone"));
    // The path has to be set while the folder exists, since a missing one is not accepted. Only
    // then is it swapped for a file of the same name.
    plot->set_path_to_directory(dir.filePath("gone"));
    ASSERT_TRUE(QDir(dir.path()).rmdir("gone"));
    QFile(dir.filePath("file")).copy(dir.filePath("gone"));
    EXPECT_THROW(plot->export_ivc(false), OSError);
}

TEST_F(Plot, DefaultDirectoryChangesOnlyToAnExistingDirectory) {
    QTemporaryDir dir;
    plot->set_path_to_directory(dir.filePath("missing"));
    // A missing folder is passed over without an error, and the old value stays.
    EXPECT_EQ(plot->default_directory(), ".");
    plot->set_path_to_directory(dir.path());
    EXPECT_EQ(plot->default_directory(), dir.path());
}

TEST_F(Plot, ScreenshotGrabsTheOwner) {
    QTemporaryDir dir;
    // The size tells the two widgets apart: the owner is now 120 by 80, while the plot is 800 by
    // 600.
    owner.resize(120, 80);
    plot->save_screenshot_to_file(dir.filePath("shot.png"));
    QImage image(dir.filePath("shot.png"));
    EXPECT_EQ(image.size(), QSize(120, 80));
    EXPECT_THROW(plot->save_screenshot_to_file(dir.filePath("none/shot.png")), OSError);
    // A name typed without an image extension is saved as PNG.
    for (const auto& [typed, saved] :
         std::vector<std::pair<QString, QString>>{{"typed", "typed.png"},
                                                  {"pin_1.5", "pin_1.5.png"},
                                                  {"shot.", "shot.png"},
                                                  {"board.JPG", "board.JPG"}}) {
        // What follows the last dot counts as an extension only if it names an image format. So
        // pin_1.5 gets .png added, a bare dot at the end is not doubled, and JPG is accepted in
        // capitals.
        plot->save_screenshot_to_file(dir.filePath(typed));
        EXPECT_EQ(QImage(dir.filePath(saved)).size(), QSize(120, 80)) << saved.toStdString();
    }
}

// Describes a plot and the menu it should give. The screenshot entry depends on an owner; items
// and enabled run in parallel, in menu order.
struct MenuCase {
    bool owner;
    bool record;
    std::vector<QPoint> cursors;  // pixel offsets from the menu position
    QStringList items;
    std::vector<bool> enabled;
};

TEST_F(Plot, ContextMenuItemsFollowTheState) {
    // Exporting, saving and adding are enabled by a record. The entries for removal depend on the
    // cursors alone: in the last case the cursor 2 pixels away is in reach and brings
    // remove_cursor, though there is no record.
    const MenuCase cases[] = {
        {true, false, {}, {"export_ivc", "save_screenshot", "add_cursor"}, {false, false, false}},
        {true, true, {}, {"export_ivc", "save_screenshot", "add_cursor"}, {true, true, true}},
        {false, true, {}, {"export_ivc", "add_cursor"}, {true, true}},
        {true,
         true,
         {{40, 0}},
         {"export_ivc", "save_screenshot", "add_cursor", "remove_all_cursors"},
         {true, true, true, true}},
        {false,
         false,
         {{40, 0}, {2, 0}},
         {"export_ivc", "add_cursor", "remove_cursor", "remove_all_cursors"},
         {false, false, true, true}},
    };
    const QPoint pos = canvas_centre();
    for (const MenuCase& c : cases) {
        // The owner is fixed in the constructor, so each case builds a plot of its own, as large
        // as the one the position comes from.
        IvcViewer menu_plot(c.owner ? &owner : nullptr);
        menu_plot.resize(800, 600);
        menu_plot.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu_plot));
        if (c.record) {
            menu_plot.add_curve()->set_curve(core::IVCurve());
        }
        for (const QPoint& offset : c.cursors) {
            menu_plot.add_cursor(pos + offset);
        }
        // The menu belongs to the caller, so it is held here to be freed at the end of the case.
        std::unique_ptr<QMenu> menu(menu_plot.create_context_menu(pos));
        ASSERT_TRUE(menu);
        const QList<QAction*> actions = menu->actions();
        // The lengths must agree before the loop uses one index for both lists.
        ASSERT_EQ(actions.size(), c.items.size());
        for (int i = 0; i < actions.size(); ++i) {
            EXPECT_EQ(actions[i]->objectName(), c.items[i]);
            EXPECT_EQ(actions[i]->isEnabled(), c.enabled[static_cast<std::size_t>(i)])
                << c.items[i].toStdString();
            EXPECT_FALSE(actions[i]->icon().isNull()) << c.items[i].toStdString();
            EXPECT_EQ(actions[i]->text(), menu_plot.menu_item_label(c.items[i]));
        }
        if (c.items.contains("remove_cursor")) {
            EXPECT_EQ(menu_plot.cursors().current_index(), 1);  // the one in reach, selected
        }
    }
}

TEST_F(Plot, NoContextMenuOutsideTheCanvasOrOverACentreText) {
    plot->add_curve()->set_curve(core::IVCurve());
    const QRect canvas = plot->canvas()->geometry();
    EXPECT_EQ(plot->create_context_menu(canvas.topLeft() - QPoint(1, 0)), nullptr);
    // QRect's right edge is left + width - 1. With left 10 and width 100 that is 109: a menu still
    // opens at 110, which is left + width, but not at 111.
    EXPECT_EQ(plot->create_context_menu(canvas.bottomRight() + QPoint(2, 0)), nullptr);
    std::unique_ptr<QMenu> edge(plot->create_context_menu(canvas.bottomRight() + QPoint(1, 1)));
    EXPECT_NE(edge, nullptr);  // left plus width is still inside
    plot->set_center_text("No signal");
    // The point is in the middle of the canvas, so it is the centre text alone that keeps the menu
    // away.
    EXPECT_EQ(plot->create_context_menu(canvas_centre()), nullptr);
    plot->clear_center_text();
    std::unique_ptr<QMenu> menu(plot->create_context_menu(canvas_centre()));
    EXPECT_NE(menu, nullptr);
}

TEST_F(Plot, MenuLabelsTakeTranslationsByKey) {
    EXPECT_EQ(plot->menu_item_label("add_cursor"), "Добавить метку");
    EXPECT_EQ(plot->menu_item_label("export_ivc"), "Экспортировать сигнатуры в файл");
    plot->localize_widget({{"add_cursor", "Add marker"}, {"remove_cursor", "Remove marker"}});
    EXPECT_EQ(plot->menu_item_label("add_cursor"), "Add marker");
    EXPECT_EQ(plot->menu_item_label("remove_cursor"), "Remove marker");
    // Each call replaces the whole set of translations, so add_cursor, missing from this one, goes
    // back to its built-in text.
    plot->localize_widget({{"remove_cursor", "Delete"}});
    EXPECT_EQ(plot->menu_item_label("add_cursor"), "Добавить метку");
    EXPECT_EQ(plot->menu_item_label("remove_cursor"), "Delete");
}

// One press with the mode, the place of the click, and the number of cursors and the pointer it
// should leave. Dragging shows as the closed hand.
struct PressCase {
    bool adding;
    bool removing;
    bool on_cursor;
    std::size_t cursors_after;
    bool dragging;
};

TEST_F(Plot, MousePressesAddSelectRemoveOrStartDragging) {
    // A press on a cursor while adding picks it up and adds no second one. A press beside it while
    // removing takes nothing away.
    const PressCase cases[] = {
        {true, false, false, 2, false}, {true, false, true, 1, true},
        {false, true, true, 0, false},  {false, false, true, 1, true},
        {false, true, false, 1, false}, {false, false, false, 1, false},
    };
    const QPoint cursor_px = canvas_centre();
    for (const PressCase& c : cases) {
        plot->remove_all_cursors();
        plot->cursors().add_cursor(at_px(cursor_px));
        // Both modes are set for each case, since they outlast the press. Switching one off does
        // not disturb the other, so the order of the two calls does not matter here.
        plot->set_state_adding_cursor(c.adding);
        plot->set_state_removing_cursor(c.removing);
        // The first offset is 2.24 pixels from the cursor and within the reach of 3; the second is
        // about 72 pixels away.
        const QPoint click = c.on_cursor ? cursor_px + QPoint(1, 2) : cursor_px + QPoint(60, 40);
        press(click);
        EXPECT_EQ(plot->cursors().cursors().size(), c.cursors_after);
        EXPECT_EQ(pointer_shape(), c.dragging ? std::optional(Qt::ClosedHandCursor) : std::nullopt);
        if (c.on_cursor && !c.removing) {
            EXPECT_EQ(plot->cursors().current_index(), 0);
        }
        // Two cursors mean that one was added. It takes the axis values of the click and becomes
        // the current one.
        if (c.cursors_after == 2) {
            const Point added = plot->cursors()[1]->position();
            EXPECT_EQ(added.x, plot->axis_values(click).x);
            EXPECT_EQ(added.y, plot->axis_values(click).y);
            EXPECT_EQ(plot->cursors().current_index(), 1);
        }
        if (!c.on_cursor && c.cursors_after == 1) {
            EXPECT_EQ(plot->cursors().current_index(), std::nullopt);  // clicked away
        }
        // Ends the drag, so that the next case starts without one.
        release(click);
    }
}

TEST_F(Plot, DraggingMovesTheCursorUntilRelease) {
    // The axes span 20 units over less than 800 pixels, at least 0.025 per pixel. With the default
    // span of 2 a step of 0.01 could be up to four pixels, more than the reach of a cursor.
    plot->set_scale(10.0, 10.0);  // positions rounded to 0.01 stay within a pixel
    const QPoint start = canvas_centre();
    plot->cursors().add_cursor(at_px(start));
    // Hovering within reach is enough for the pointing hand; no press is needed.
    move(start + QPoint(1, 0));
    EXPECT_EQ(pointer_shape(), std::optional(Qt::PointingHandCursor));
    press(start);
    const QPoint target = start + QPoint(100, -80);
    move(target);
    EXPECT_EQ(pointer_shape(), std::optional(Qt::ClosedHandCursor));
    EXPECT_EQ(plot->cursors()[0]->position().x, plot->axis_values(target).x);
    EXPECT_EQ(plot->cursors()[0]->position().y, plot->axis_values(target).y);
    EXPECT_EQ(plot->create_context_menu(target), nullptr);  // not while dragging
    release(target);
    // The pointer still rests on the cursor it has just dropped, so the shape goes back to
    // hovering and not to none.
    EXPECT_EQ(pointer_shape(), std::optional(Qt::PointingHandCursor));
    move(target + QPoint(50, 0));
    EXPECT_EQ(pointer_shape(), std::nullopt);
    // A move after the release changes the pointer but leaves the cursor where it was dropped.
    EXPECT_EQ(plot->cursors()[0]->position().x, plot->axis_values(target).x);
}

TEST_F(Plot, OtherButtonsAndACentreTextLeaveCursorsAlone) {
    plot->set_state_adding_cursor(true);
    press(canvas_centre(), Qt::RightButton);
    EXPECT_TRUE(plot->cursors().is_empty());
    plot->set_center_text("Wait");
    press(canvas_centre());
    EXPECT_TRUE(plot->cursors().is_empty());
    plot->clear_center_text();
    // The adding mode was not switched off by the text, so the same press works again once the
    // text is gone.
    press(canvas_centre());
    EXPECT_EQ(plot->cursors().cursors().size(), 1u);
}

TEST_F(Plot, AxesAndHiddenCursorsAreOutOfReach) {
    plot->set_state_adding_cursor(true);
    const QRect canvas = plot->canvas()->geometry();
    // Both points lie 15 pixels outside the canvas, over the scales. The event still goes to the
    // canvas, so its coordinates have to be checked there.
    for (const QPoint& on_axis : {QPoint(canvas.left() - 15, canvas.center().y()),
                                  QPoint(canvas.center().x(), canvas.bottom() + 15)}) {
        press(on_axis);
        release(on_axis);
    }
    EXPECT_TRUE(plot->cursors().is_empty());

    plot->set_state_adding_cursor(false);
    plot->cursors().add_cursor(at_px(canvas_centre()));
    plot->set_center_text("Wait");
    // The cursor is off the plot while the centre text shows, so the pointer must not react to the
    // place where it was.
    move(canvas_centre());
    EXPECT_EQ(pointer_shape(), std::nullopt);
    plot->clear_center_text();
    move(canvas_centre());
    EXPECT_EQ(pointer_shape(), std::optional(Qt::PointingHandCursor));
}

// The program hides the pointer with an override cursor of its own (--hide-cursor).
TEST_F(Plot, AnotherOverrideCursorStaysInForceOverThePlot) {
    QApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    plot->cursors().add_cursor(at_px(canvas_centre()));
    move(canvas_centre());
    press(canvas_centre());
    move(canvas_centre() + QPoint(30, 0));
    release(canvas_centre() + QPoint(30, 0));
    move(canvas_centre() + QPoint(200, 100));
    // Hovering, dragging and leaving have all happened by now, and the foreign shape is still on
    // top.
    EXPECT_EQ(pointer_shape(), std::optional(Qt::BlankCursor));
    QApplication::restoreOverrideCursor();
    // One restore empties the stack, so the plot has not put a level of its own there either.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The plot's own shape is taken back when the pointer leaves a cursor, and only that.
    move(canvas_centre() + QPoint(30, 0));
    EXPECT_EQ(pointer_shape(), std::optional(Qt::PointingHandCursor));
    // An override set and taken back on top of the plot's must not make it lose track of its own
    // level, which is removed by the next move.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QApplication::restoreOverrideCursor();
    move(canvas_centre() + QPoint(200, 100));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Plot, LeavingOrHidingTheCanvasTakesBackThePlotsPointer) {
    plot->cursors().add_cursor(at_px(canvas_centre()));
    for (const QEvent::Type type : {QEvent::Leave, QEvent::Hide}) {
        // Hovering first sets the shape that the event has to take back.
        move(canvas_centre());
        ASSERT_EQ(pointer_shape(), std::optional(Qt::PointingHandCursor));
        QEvent event(type);
        // The event is sent by hand, so the canvas is not really hidden and the second round can
        // hover over it again. No mouse move follows, so the event alone has to restore the
        // pointer.
        QApplication::sendEvent(plot->canvas(), &event);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << type;
    }
}

TEST_F(Plot, ALongCentreTextWrapsInsideANarrowCanvas) {
    plot->resize(320, 400);
    // Gives the layout time to settle at the new width, which the wrapping of the text depends on.
    QTest::qWait(20);
    plot->set_center_text(QStringLiteral("Режим измерения этого пина не поддерживается"),
                          std::nullopt, QColor(255, 0, 0));
    const QImage canvas = plot->canvas()->grab().toImage();
    const auto red_in_columns = [&](int from, int to) {
        int count = 0;
        for (int x = from; x < to; ++x) {
            for (int y = 0; y < canvas.height(); ++y) {
                const QColor pixel = canvas.pixelColor(x, y);
                // The comparison adds 1 for a clearly red pixel and 0 for others, so the grid and
                // the axis cross do not count.
                count += pixel.red() > 200 && pixel.green() < 80 && pixel.blue() < 80;
            }
        }
        return count;
    };
    // Shows first that there is text at all; on an empty canvas the checks of the edges would pass
    // as well.
    EXPECT_GT(red_in_columns(0, canvas.width()), 0);
    // Nothing of the text runs into the canvas' edges, where it would be cut.
    EXPECT_EQ(red_in_columns(0, 4), 0);
    EXPECT_EQ(red_in_columns(canvas.width() - 4, canvas.width()), 0);
}

TEST_F(Plot, ModesExcludeEachOther) {
    plot->set_state_adding_cursor(true);
    plot->set_state_removing_cursor(true);
    EXPECT_FALSE(plot->get_state_adding_cursor());
    EXPECT_TRUE(plot->get_state_removing_cursor());
    // Switching a mode on ends the other one, but switching it off leaves the other as it is.
    plot->set_state_adding_cursor(false);
    EXPECT_TRUE(plot->get_state_removing_cursor());
    plot->set_state_adding_cursor(true);
    EXPECT_FALSE(plot->get_state_removing_cursor());
}

TEST_F(Plot, ACentreTextReplacesTheDrawingUntilCleared) {
    PlotCurve* curve = plot->add_curve();
    curve->set_curve(core::IVCurve());
    plot->cursors().add_cursor({0.1, 0.1});
    plot->set_center_text("First");
    plot->set_center_text("Second", std::nullopt, QColor(0, 0, 255));
    EXPECT_EQ(plot->center_text(), "Second");
    // The curve is taken off the plot but still exists, so it can return when the text is cleared.
    EXPECT_EQ(curve->plot(), nullptr);
    EXPECT_EQ(plot->cursors()[0]->plot(), nullptr);
    const QwtPlotItemList items = plot->itemList();
    // A single item means that the grid and the axis cross are gone as well, and that the second
    // text has replaced the first.
    ASSERT_EQ(items.size(), 1);
    ASSERT_EQ(items[0]->rtti(), QwtPlotItem::Rtti_PlotTextLabel);
    // The cast relies on the item kind checked just above.
    const auto* label = static_cast<const QwtPlotTextLabel*>(items[0]);
    EXPECT_EQ(label->text().text(), "Second");
    EXPECT_EQ(label->text().color(), QColor(0, 0, 255));
    EXPECT_EQ(label->text().font().pointSize(), 40);
    // A curve added while the text shows joins the list but stays off the plot until the text
    // goes.
    PlotCurve* later = plot->add_curve();
    EXPECT_EQ(later->plot(), nullptr);

    plot->clear_center_text();
    EXPECT_EQ(plot->center_text(), std::nullopt);
    EXPECT_EQ(curve->plot(), plot.get());
    EXPECT_EQ(later->plot(), plot.get());
    EXPECT_EQ(plot->cursors()[0]->plot(), plot.get());
    EXPECT_EQ(plot->itemList().size(), 5);  // grid, axis cross, two curves, cursor
}

TEST_F(Plot, TheLowerTextFollowsTheLowerLeftCorner) {
    plot->set_lower_text("Pin 3");
    // The axis cross is a marker as well, so the right one is found by its text. It is searched
    // for anew at each use, as the marker may be replaced in between.
    auto lower_marker = [this]() -> const QwtPlotMarker* {
        for (const QwtPlotItem* item : plot->itemList(QwtPlotItem::Rtti_PlotMarker)) {
            const auto* marker = static_cast<const QwtPlotMarker*>(item);
            if (marker->label().text() == plot->lower_text()) {
                return marker;
            }
        }
        return nullptr;
    };
    ASSERT_NE(lower_marker(), nullptr);
    // The corner is the lower end of both axes, -1.0 and -0.5 at the default borders, and it moves
    // when the scale changes.
    EXPECT_EQ(lower_marker()->value(), QPointF(-1.0, -0.5));
    EXPECT_EQ(lower_marker()->label().color(), QColor(0, 0, 0));
    plot->set_scale(4.0, 8.0);
    EXPECT_EQ(lower_marker()->value(), QPointF(-4.0, -8.0));
    plot->set_lower_text("Pin 4", QFont(), QColor(1, 2, 3));
    // One marker is the axis cross, so the second text has taken the place of the first and not
    // joined it.
    EXPECT_EQ(plot->itemList(QwtPlotItem::Rtti_PlotMarker).size(), 2);
    EXPECT_EQ(lower_marker()->label().color(), QColor(1, 2, 3));
    plot->clear_lower_text();
    EXPECT_EQ(lower_marker(), nullptr);
}

TEST_F(Plot, AxisTitlesAndLabelsReachTheCursors) {
    EXPECT_EQ(plot->axisTitle(QwtPlot::xBottom).text(), "Напряжение, В");
    EXPECT_EQ(plot->axisTitle(QwtPlot::yLeft).text(), "Ток, мА");
    EXPECT_EQ(plot->axisTitle(QwtPlot::yLeft).font().pointSize(), 20);
    EXPECT_EQ(plot->axisFont(QwtPlot::xBottom).pointSize(), 20);
    plot->cursors().add_cursor({0.25, -1.5});
    plot->set_x_axis_title("Voltage (V)", "V");
    plot->set_y_axis_title("Current (mA)");
    EXPECT_EQ(plot->axisTitle(QwtPlot::xBottom).text(), "Voltage (V)");
    EXPECT_EQ(plot->axisTitle(QwtPlot::yLeft).text(), "Current (mA)");
    EXPECT_EQ(plot->cursors()[0]->cursor_text(), "V = 0.25, I = -1.5");
}

TEST(ViewerHolder, HoldsThePlotOwnedByItsParent) {
    QWidget window;
    Viewer viewer(&window);
    // The holder is the Qt parent and so deletes the plot, while the owner is the window handed to
    // the holder. Without a window there is no owner.
    EXPECT_EQ(viewer.plot()->parentWidget(), &viewer);
    EXPECT_EQ(viewer.plot()->owner(), &window);
    EXPECT_TRUE(viewer.plot()->curves().empty());
    Viewer alone;
    EXPECT_EQ(alone.plot()->owner(), nullptr);
}

}  // namespace
}  // namespace tarvel::viewer::test
