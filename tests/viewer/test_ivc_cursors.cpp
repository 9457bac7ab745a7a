/*
 * Checks the cursors of a shown plot: which one a click selects, their colours, texts and label
 * places, and what removing or detaching does to the list. Most tests place cursors by pixel
 * offsets from the canvas centre with add_at and then act on the plot's own collection. An index
 * is a place in the order of adding, and the cursor added last is the current one until a click or
 * a removal changes that.
 */
#include <gtest/gtest.h>

#include <QBrush>
#include <algorithm>
#include <cmath>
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
            // A cursor one pixel off would upset the distances the tests rely on. A fatal failure
            // here leaves add_at but not the test that called it.
            ASSERT_EQ(cursors().cursors().back()->get_cursor_coordinates_in_px(),
                      canvas_centre() + offset);
        }
    }
};

// Offsets are in pixels from the canvas centre, for the click as well. No value in selected means
// that the click reaches no cursor.
struct SelectionCase {
    std::vector<QPoint> cursors;
    QPoint click;
    std::optional<int> selected;
};

TEST_F(Cursors, TheNearestCursorWithinThreePixelsIsSelectedAndTheEarlierOnTies) {
    // Reach is the straight-line distance. Adding the offsets would put (2, 2) at 4 and out of
    // reach, and taking the larger one would put (3, 1) at 3 and within it.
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
        // Starting from an empty list makes the indexes of each case count from 0.
        cursors().remove_all_cursors();
        add_at(c.cursors);
        const QPoint click = canvas_centre() + c.click;
        EXPECT_EQ(cursors().find_cursor_at_point(click), c.selected);
        // add_at leaves the last cursor current, so the cases without a selection also show that a
        // click far away clears it.
        cursors().set_current_cursor(click);
        EXPECT_EQ(cursors().current_index(), c.selected);
    }
}

// WCAG contrast ratio of two opaque colours.
double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        // Colour channels are stored with a gamma curve, which is undone here before they are
        // weighted.
        const auto linear = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour is always on top, so the order of the arguments does not matter. Black on
    // white gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(Cursors, TheSelectedCursorIsRedTheOthersGreenAndAllReadableOnTheCanvas) {
    add_at({{-100, 0}, {0, 0}, {100, 0}});
    const std::vector<IvcCursor*> list = cursors().cursors();
    const QColor canvas = plot->canvasBackground().color();
    for (int i = 0; i < 3; ++i) {
        // The cursor added last is selected, which is index 2 here.
        const QColor expected =
            i == 2 ? IvcCursors::COLOR_FOR_SELECTED : IvcCursors::COLOR_FOR_REST;
        EXPECT_EQ(list[i]->text_color(), expected);
        EXPECT_EQ(list[i]->linePen().color(), expected);
        EXPECT_EQ(list[i]->linePen().style(), Qt::DotLine);
        EXPECT_EQ(list[i]->linePen().widthF(), 2.0);
        EXPECT_EQ(list[i]->cross_pen(), QPen(QColor(0, 0, 0), 2, Qt::SolidLine));
        // 4.5 is the WCAG minimum for text of normal size.
        EXPECT_GE(contrast(list[i]->text_color(), canvas), 4.5) << i;
        EXPECT_GE(contrast(list[i]->cross_pen().color(), canvas), 4.5) << i;
    }
    // The exact shades are left open; the main channel just has to be more than three times the
    // other.
    EXPECT_GT(IvcCursors::COLOR_FOR_SELECTED.red(), 3 * IvcCursors::COLOR_FOR_SELECTED.green());
    EXPECT_GT(IvcCursors::COLOR_FOR_REST.green(), 3 * IvcCursors::COLOR_FOR_REST.red());
    EXPECT_EQ(cursors().current_index(), 2);

    // The nearest cursors are about 71 pixels away, so this click leaves none selected.
    cursors().set_current_cursor(canvas_centre() + QPoint(50, 50));
    EXPECT_EQ(cursors().current_index(), std::nullopt);
    for (IvcCursor* cursor : list) {
        EXPECT_EQ(cursor->text_color(), IvcCursors::COLOR_FOR_REST);
    }
}

TEST_F(Cursors, LabelsStayInsideTheCanvasAtEveryEdge) {
    // label_rect works in canvas coordinates, hence the origin at 0, 0 instead of the canvas
    // position in the plot.
    const QRectF canvas(QPointF(0, 0), plot->canvas()->size());
    cursors().add_cursor({0, 0});
    const IvcCursor* cursor = cursors().cursors().front();
    const QRectF centred = cursor->label_rect(canvas.center(), canvas);
    // Above and to the right where there is room.
    EXPECT_GT(centred.left(), canvas.center().x());
    // Pixel rows count downwards, so a bottom smaller than the centre means that the label is
    // above.
    EXPECT_LT(centred.bottom(), canvas.center().y());
    for (const QPointF& pos :
         {canvas.topLeft(), canvas.topRight(), canvas.bottomLeft(), canvas.bottomRight(),
          QPointF(canvas.right() - 2, canvas.center().y()),
          QPointF(canvas.center().x(), canvas.top() + 2)}) {
        const QRectF label = cursor->label_rect(pos, canvas);
        EXPECT_TRUE(canvas.contains(label)) << pos.x() << ", " << pos.y();
        // An unchanged size shows that the label is moved to fit and not cut down.
        EXPECT_EQ(label.size(), centred.size());
    }
}

TEST_F(Cursors, RemovingTheCurrentCursorKeepsTheOthersInOrder) {
    add_at({{-100, 0}, {0, 0}, {100, 0}});
    // The copy keeps the old order for comparison. Its middle entry is the cursor removed below
    // and is not used afterwards.
    const std::vector<IvcCursor*> before = cursors().cursors();
    cursors().set_current_cursor(canvas_centre());
    cursors().remove_current_cursor();
    EXPECT_EQ(cursors().cursors(), (std::vector<IvcCursor*>{before[0], before[2]}));
    // The selection does not pass to a neighbour.
    EXPECT_EQ(cursors().current_index(), std::nullopt);

    cursors().remove_current_cursor();  // none current: nothing happens
    cursors().move_cursor({0.5, 0.5});
    EXPECT_EQ(cursors().cursors().size(), 2u);
    EXPECT_EQ(cursors()[0]->position().x, before[0]->position().x);
    // Two cursors are left, so 2 is just past the end. An index outside the list gives a null
    // pointer.
    EXPECT_EQ(cursors()[2], nullptr);
    EXPECT_EQ(cursors()[-1], nullptr);
}

TEST_F(Cursors, FindingForTheContextMenuSelectsOnlyACursorWithinReach) {
    add_at({{0, 0}, {100, 0}});
    // The point is 50 pixels from both cursors. Unlike set_current_cursor, a miss here keeps the
    // old selection.
    EXPECT_FALSE(cursors().find_cursor_for_context_menu(canvas_centre() + QPoint(50, 0)));
    EXPECT_EQ(cursors().current_index(), 1);
    // This point is 1.41 pixels from the first cursor, so the selection moves there and the
    // colours follow.
    EXPECT_TRUE(cursors().find_cursor_for_context_menu(canvas_centre() + QPoint(1, 1)));
    EXPECT_EQ(cursors().current_index(), 0);
    EXPECT_EQ(cursors()[0]->text_color(), IvcCursors::COLOR_FOR_SELECTED);
    EXPECT_EQ(cursors()[1]->text_color(), IvcCursors::COLOR_FOR_REST);
}

TEST_F(Cursors, TextsFollowAccuracyAndLabels) {
    IvcCursor plain({0.25, -1.5}, plot.get());
    EXPECT_EQ(plain.cursor_text(), "U = 0.25, I = -1.5");
    plain.move({1.0, 2.0});
    // Without an accuracy a whole number still shows one decimal.
    EXPECT_EQ(plain.cursor_text(), "U = 1.0, I = 2.0");
    IvcCursor accurate({0.25, -1.5}, plot.get(), std::nullopt, "", "", 3);
    // An accuracy of 3 pads to three decimals, so 0.25 becomes 0.250.
    EXPECT_EQ(accurate.cursor_text(), "U = 0.250, I = -1.500");
    EXPECT_EQ(accurate.label().text(), accurate.cursor_text());

    add_at({{0, 0}, {100, 0}});
    cursors().set_axis_labels("X", "");
    for (IvcCursor* cursor : cursors().cursors()) {
        EXPECT_TRUE(cursor->cursor_text().startsWith("X = "))
            << cursor->cursor_text().toStdString();
        EXPECT_TRUE(cursor->cursor_text().contains(", I = "));
    }
    // Labels set earlier also apply to a cursor added later.
    cursors().add_cursor({0.1, 0.1});
    EXPECT_TRUE(cursors().cursors().back()->cursor_text().startsWith("X = "));
}

TEST_F(Cursors, PaintingTakesColoursBrushesAndPensOnly) {
    IvcCursor cursor({0.0, 0.0}, plot.get());
    // The type of each argument picks the part it paints: the brush goes to the text and the
    // colour to the cross.
    cursor.paint(QBrush(QColor(1, 2, 3)), QColor(4, 5, 6));
    EXPECT_EQ(cursor.text_color(), QColor(1, 2, 3));
    EXPECT_EQ(cursor.linePen().style(), Qt::DotLine);
    EXPECT_EQ(cursor.cross_pen().color(), QColor(4, 5, 6));
    const QPen pen(QColor(7, 8, 9), 5, Qt::DashLine);
    // A pen replaces the line's pen as a whole and leaves the cross alone.
    cursor.paint(pen);
    EXPECT_EQ(cursor.linePen(), pen);
    EXPECT_EQ(cursor.cross_pen().color(), QColor(4, 5, 6));
    try {
        // The call compiles with a text, so the type is checked at run time and reported as a
        // TypeError.
        cursor.paint(QString("red"));
        FAIL() << "a text is not a colour";
    } catch (const TypeError& e) {
        EXPECT_EQ(e.message(),
                  "Invalid type of argument passed. Allowed types: QBrush, QColor and QPen");
    }
}

TEST_F(Cursors, DetachingAndAttachingKeepTheList) {
    add_at({{0, 0}, {100, 0}});
    // Detaching takes the cursors off the plot but not out of the list, so attach can put the same
    // objects back.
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
