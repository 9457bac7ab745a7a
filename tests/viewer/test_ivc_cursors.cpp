#include <gtest/gtest.h>

#include <QBrush>
#include <optional>
#include <vector>

#include "core/errors.h"
#include "tests/viewer/plot_fixture.h"
#include "viewer/ivc_cursors.h"

namespace tarvel::viewer::test {
namespace {

class Cursors : public PlotFixture {
  protected:
    IvcCursors& cursors() { return plot->cursors(); }

    // Adds cursors at pixel offsets from the canvas centre and checks where they landed.
    void add_at(const std::vector<QPoint>& offsets) {
        for (const QPoint& offset : offsets) {
            cursors().add_cursor(at_px(canvas_centre() + offset));
            ASSERT_EQ(cursors().cursors().back()->get_cursor_coordinates_in_px(),
                      canvas_centre() + offset);
        }
    }
};

struct SelectionCase {
    std::vector<QPoint> cursors;
    QPoint click;
    std::optional<int> selected;
};

TEST_F(Cursors, TheNearestCursorWithinThreePixelsIsSelectedAndTheEarlierOnTies) {
    const SelectionCase cases[] = {
        {{{0, 0}, {3, 0}}, {2, 0}, 1},     // 2 versus 1 pixel
        {{{0, 0}, {3, 0}}, {1, 0}, 0},     // 1 versus 2 pixels
        {{{0, 0}, {2, 0}}, {1, 0}, 0},     // equally near: the one added first
        {{{2, 0}, {0, 0}}, {1, 0}, 0},     // equally near, added the other way round
        {{{0, 0}}, {3, 0}, 0},             // exactly 3 pixels
        {{{0, 0}}, {0, -3}, 0},            // exactly 3 pixels upwards
        {{{0, 0}}, {2, 2}, 0},             // 2.83 pixels
        {{{0, 0}}, {3, 1}, std::nullopt},  // 3.16 pixels
        {{{0, 0}}, {0, 4}, std::nullopt},
    };
    for (const SelectionCase& c : cases) {
        cursors().remove_all_cursors();
        add_at(c.cursors);
        const QPoint click = canvas_centre() + c.click;
        EXPECT_EQ(cursors().find_cursor_at_point(click), c.selected);
        cursors().set_current_cursor(click);
        EXPECT_EQ(cursors().current_index(), c.selected);
    }
}

TEST_F(Cursors, TheSelectedCursorIsRedAndTheOthersGreen) {
    add_at({{-100, 0}, {0, 0}, {100, 0}});
    const std::vector<IvcCursor*> list = cursors().cursors();
    for (int i = 0; i < 3; ++i) {
        const QColor expected = i == 2 ? QColor(255, 0, 0) : QColor(102, 255, 0);
        EXPECT_EQ(list[i]->text_color(), expected);
        EXPECT_EQ(list[i]->linePen().color(), expected);
        EXPECT_EQ(list[i]->linePen().style(), Qt::DotLine);
        EXPECT_EQ(list[i]->linePen().widthF(), 2.0);
        EXPECT_EQ(list[i]->cross_pen(), QPen(QColor(255, 255, 255), 2, Qt::SolidLine));
    }
    EXPECT_EQ(cursors().current_index(), 2);

    cursors().set_current_cursor(canvas_centre() + QPoint(50, 50));
    EXPECT_EQ(cursors().current_index(), std::nullopt);
    for (IvcCursor* cursor : list) {
        EXPECT_EQ(cursor->text_color(), QColor(102, 255, 0));
    }
}

TEST_F(Cursors, RemovingTheCurrentCursorKeepsTheOthersInOrder) {
    add_at({{-100, 0}, {0, 0}, {100, 0}});
    const std::vector<IvcCursor*> before = cursors().cursors();
    cursors().set_current_cursor(canvas_centre());
    cursors().remove_current_cursor();
    EXPECT_EQ(cursors().cursors(), (std::vector<IvcCursor*>{before[0], before[2]}));
    EXPECT_EQ(cursors().current_index(), std::nullopt);

    cursors().remove_current_cursor();  // none current: nothing happens
    cursors().move_cursor({0.5, 0.5});
    EXPECT_EQ(cursors().cursors().size(), 2u);
    EXPECT_EQ(cursors()[0]->position().x, before[0]->position().x);
    EXPECT_EQ(cursors()[2], nullptr);
    EXPECT_EQ(cursors()[-1], nullptr);
}

TEST_F(Cursors, FindingForTheContextMenuSelectsOnlyACursorWithinReach) {
    add_at({{0, 0}, {100, 0}});
    EXPECT_FALSE(cursors().find_cursor_for_context_menu(canvas_centre() + QPoint(50, 0)));
    EXPECT_EQ(cursors().current_index(), 1);
    EXPECT_TRUE(cursors().find_cursor_for_context_menu(canvas_centre() + QPoint(1, 1)));
    EXPECT_EQ(cursors().current_index(), 0);
    EXPECT_EQ(cursors()[0]->text_color(), QColor(255, 0, 0));
    EXPECT_EQ(cursors()[1]->text_color(), QColor(102, 255, 0));
}

TEST_F(Cursors, TextsFollowAccuracyAndLabels) {
    IvcCursor plain({0.25, -1.5}, plot.get());
    EXPECT_EQ(plain.cursor_text(), "U = 0.25, I = -1.5");
    plain.move({1.0, 2.0});
    EXPECT_EQ(plain.cursor_text(), "U = 1.0, I = 2.0");
    IvcCursor accurate({0.25, -1.5}, plot.get(),
                       std::make_shared<CursorStyle>(std::nullopt, "", "", 3));
    EXPECT_EQ(accurate.cursor_text(), "U = 0.250, I = -1.500");
    EXPECT_EQ(accurate.label().text(), accurate.cursor_text());

    add_at({{0, 0}, {100, 0}});
    cursors().set_axis_labels("X", "");
    for (IvcCursor* cursor : cursors().cursors()) {
        EXPECT_TRUE(cursor->cursor_text().startsWith("X = "))
            << cursor->cursor_text().toStdString();
        EXPECT_TRUE(cursor->cursor_text().contains(", I = "));
    }
    cursors().add_cursor({0.1, 0.1});
    EXPECT_TRUE(cursors().cursors().back()->cursor_text().startsWith("X = "));
}

TEST_F(Cursors, PaintingTakesColoursBrushesAndPensOnly) {
    IvcCursor cursor({0.0, 0.0}, plot.get());
    cursor.paint(QBrush(QColor(1, 2, 3)), QColor(4, 5, 6));
    EXPECT_EQ(cursor.text_color(), QColor(1, 2, 3));
    EXPECT_EQ(cursor.linePen().style(), Qt::DotLine);
    EXPECT_EQ(cursor.cross_pen().color(), QColor(4, 5, 6));
    const QPen pen(QColor(7, 8, 9), 5, Qt::DashLine);
    cursor.paint(pen);
    EXPECT_EQ(cursor.linePen(), pen);
    EXPECT_EQ(cursor.cross_pen().color(), QColor(4, 5, 6));
    try {
        cursor.paint(QString("red"));
        FAIL() << "a text is not a colour";
    } catch (const TypeError& e) {
        EXPECT_EQ(e.message(),
                  "Invalid type of argument passed. Allowed types: QBrush, QColor and QPen");
    }
}

TEST_F(Cursors, DetachingAndAttachingKeepTheList) {
    add_at({{0, 0}, {100, 0}});
    cursors().detach();
    EXPECT_FALSE(cursors().is_empty());
    for (IvcCursor* cursor : cursors().cursors()) {
        EXPECT_EQ(cursor->plot(), nullptr);
    }
    cursors().attach(plot.get());
    for (IvcCursor* cursor : cursors().cursors()) {
        EXPECT_EQ(cursor->plot(), plot.get());
    }
    cursors().remove_all_cursors();
    EXPECT_TRUE(cursors().is_empty());
    EXPECT_EQ(cursors().current_index(), std::nullopt);
    EXPECT_TRUE(plot->itemList(QwtPlotItem::Rtti_PlotMarker).size() == 1);  // the axis cross
}

}  // namespace
}  // namespace tarvel::viewer::test
