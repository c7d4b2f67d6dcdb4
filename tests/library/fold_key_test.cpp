/*
 * Checks that names differing only in letter case, spacing, kind of apostrophe or Unicode
 * composition get one key.
 */
#include "library/fold_key.hpp"

#include <gtest/gtest.h>

namespace vantor {
namespace {

TEST(FoldKey, IgnoresCaseSpacingAndApostrophes) {
    // The last sigma of a Greek word gets its final form. The vertical tab stays in the plain
    // ASCII "a\vB" but becomes a space after "É". In the last case no single composed letter
    // exists, so the second dot stays a mark of its own.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {" \t ", ""},
        {"  The   Beatles ", "the beatles"},
        {"AC/DC", "ac/dc"},
        {"Guns N\u2019 Roses", "guns n' roses"},
        {"Guns N\u2018 Roses", "guns n' roses"},
        {"Guns N\u02bc Roses", "guns n' roses"},
        {"Guns N' Roses", "guns n' roses"},
        {"Sigur R\u00f3s", "sigur r\u00f3s"},
        {"\u039f\u0394\u039f\u03a3 \u03a3\u039f\u03a6\u0399\u0391",
         "\u03bf\u03b4\u03bf\u03c2 \u03c3\u03bf\u03c6\u03b9\u03b1"},
        {"Nova\u00a0Records", "nova records"},
        {"a\vB", "a\vb"},
        {"\u00c9\vB", "\u00e9 b"},
        {"\u3000Foo\u3000", "foo"},
        {"\u0130", "i\u0307"},
        // Written decomposed, as files tagged on a Mac often are: the key of the composed form.
        {"Cafe\u0301", "caf\u00e9"},
        {"CAFE\u0301 SE\u0301RE\u0301NADE", "caf\u00e9 s\u00e9r\u00e9nade"},
        {"Cafe\u0301", fold_key("Caf\u00e9")},
        {"\u1e0c\u0307", "\u1e0d\u0307"},
    };
    for (const auto& [text, key] : cases) EXPECT_EQ(fold_key(text), key) << text;
}

}  // namespace
}  // namespace vantor
