#include "ui/kit/credit_line.hpp"

#include <gmock/gmock.h>

#include <vector>

namespace vantor::ui {
namespace {

// Names of 50, 60 and 70 px behind separators of 5 px, with a " +N" of 20 px.
TEST(CreditLine, ShowsTheNamesThatFitWholeThenHowManyMore) {
    const std::vector<double> names{50, 60, 70};
    const auto more_px = [](int more) { return more > 0 ? 20.0 : 0.0; };
    struct Case {
        double room;
        CreditFit fit;
    };
    for (const Case& c : {
             // All three: 50 + 5 + 60 + 5 + 70.
             Case{190, {3, 190}},
             Case{300, {3, 300}},
             // Two and " +1": 115 + 20.
             Case{189, {2, 189}},
             Case{135, {2, 135}},
             // One and " +2": 50 + 20.
             Case{134, {1, 134}},
             Case{70, {1, 70}},
             // The first cut to what " +2" leaves, down to nothing.
             Case{60, {1, 40}},
             Case{10, {1, 0}},
         }) {
        EXPECT_EQ(fit_credit_line(names, 5, more_px, c.room), c.fit) << c.room;
    }
    // A single name is never counted, only cut by the cell; none shows nothing.
    EXPECT_EQ(fit_credit_line(std::vector<double>{500}, 5, more_px, 100), (CreditFit{1, 100}));
    EXPECT_EQ(fit_credit_line({}, 5, more_px, 100), (CreditFit{0, 100}));
    EXPECT_EQ(more_names_text(3), " +3");
}

}  // namespace
}  // namespace vantor::ui
