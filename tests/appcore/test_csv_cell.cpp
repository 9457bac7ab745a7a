// CSV cells of outside text: quoted, and never read by a spreadsheet as a formula.

#include <gtest/gtest.h>

#include "appcore/csv_cell.h"

namespace tarvel::appcore {
namespace {

TEST(CsvTextCell, QuotesTheTextAndDisarmsALeadingFormulaCharacter) {
    const std::pair<QString, QString> cases[] = {
        {"", R"c("")c"},
        {"board 4711", R"c("board 4711")c"},
        {R"c(say "hi", then go)c", R"c("say ""hi"", then go")c"},
        {"=HYPERLINK(\"x\")", R"c("'=HYPERLINK(""x"")")c"},
        {"+1", R"c("'+1")c"},
        {"-1", R"c("'-1")c"},
        {"@SUM(A1)", R"c("'@SUM(A1)")c"},
        {"\t=1", "\"'\t=1\""},
        {"\r=1", "\"'\r=1\""},
        {"a=1", R"c("a=1")c"},
    };
    for (const auto& [text, cell] : cases) {
        EXPECT_EQ(csv_text_cell(text), cell) << text.toStdString();
    }
}

}  // namespace
}  // namespace tarvel::appcore
