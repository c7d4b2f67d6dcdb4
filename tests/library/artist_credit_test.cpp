/*
 * Checks how the text of an artist credit turns into separate artists, from plain text up to refs
 * with ids. The first test splits on the text alone; the next goes through a Library, whose known
 * names decide whether a doubtful joiner splits. The last two cover ids: finding one by name, and
 * keeping or dropping it when a ref expands into several artists. Expected lists are exact and in
 * order.
 */
#include "library/artist_credit.hpp"

#include "library/library.hpp"

#include <gmock/gmock.h>

namespace vantor {
namespace {

using testing::ElementsAre;
using Names = std::vector<std::string>;

Album album_by(std::string artist, std::vector<ArtistRef> artists = {}, std::string artist_id = {}) {
    return Album{.id = "al",
                 .artist = std::move(artist),
                 .artist_id = std::move(artist_id),
                 .artists = std::move(artists)};
}

/// A library whose artist tables list these acts and know these single names.
Library knowing(const std::vector<std::string>& listed, const std::vector<std::string>& known = {}) {
    Library library;
    for (const auto& name : listed) library.artists.edit().add_ref({{}, name}, true);
    for (const auto& name : known) library.artists.edit().add_ref({{}, name}, false);
    return library;
}

TEST(ArtistCredit, SplitsAtListSeparatorsAndFeatureWords) {
    // Spaces decide for some separators: "A / B" and "A x B" split while "A/B" and "Ax B" stay
    // whole. Commas and ampersands are left alone at this level, and repeats that differ only in
    // case are kept.
    const std::pair<std::string, Names> cases[] = {
        {"  ", {}},
        {";", {}},
        {"Vazo Zade \u2022 Dezivozi Davedari; Vire Rirodur",
         {"Vazo Zade", "Dezivozi Davedari", "Vire Rirodur"}},
        {"A/B", {"A/B"}},
        {"A / B \u00b7 C", {"A", "B", "C"}},
        {"A FEAT. B", {"A", "B"}},
        {"A feat B ft. C", {"A", "B", "C"}},
        {"Ax B", {"Ax B"}},
        {"A x B", {"A", "B"}},
        {"A feat. a", {"A", "a"}},
        {"A & B", {"A & B"}},
        {"Doe, John", {"Doe, John"}},
        {"Bj\u00f6rk FEAT. S\u00f6ren vs. \u00c9mile", {"Bj\u00f6rk", "S\u00f6ren", "\u00c9mile"}},
        // U+0130 lower-cases to two characters, so it can never be the "i" of " with ".
        {"A W\u0130TH B", {"A W\u0130TH B"}},
        {"A \u2022 B ft.  C presents D", {"A", "B", "C", "D"}},
    };
    for (const auto& [credit, names] : cases) EXPECT_EQ(split_artist_credit(credit), names) << credit;
}

TEST(ArtistCredit, TheLibrarySplitsCommasAndJoinsUnlessTheyNameOneKnownAct) {
    // With no names to go by, commas and joiners split, except before "Jr." and "The Creator" or
    // when nothing follows the comma. In "A & B + C" the split at "&" leaves "B + C" whole, and
    // the repeat in "A feat. a" is dropped here.
    const Library empty;
    const std::pair<std::string, Names> plain[] = {
        {"", {}},
        {"A feat. a", {"A"}},
        {"Rarad Veroz, Jr.", {"Rarad Veroz, Jr."}},
        {"Ruzav, The Creator", {"Ruzav, The Creator"}},
        {"Somebody, IV.", {"Somebody", "IV."}},
        {"Doe, John", {"Doe", "John"}},
        {"Artist,", {"Artist,"}},
        {"A & B", {"A", "B"}},
        {"A & B + C", {"A", "B + C"}},
        {"A + B", {"A", "B"}},
        {"Zeveve, Dideve, Zuza & Zired", {"Zeveve", "Dideve", "Zuza", "Zired"}},
    };
    for (const auto& [credit, names] : plain) EXPECT_EQ(empty.split_credit(credit), names) << credit;

    EXPECT_THAT(knowing({"Viriv & Dovorarar"}).split_credit("Viriv & Dovorarar"),
                ElementsAre("Viriv & Dovorarar"));
    // One known half is enough to break up the listed pair.
    EXPECT_THAT(knowing({"Viriv & Dovorarar"}, {"Viriv"}).split_credit("Viriv & Dovorarar"),
                ElementsAre("Viriv", "Dovorarar"));
    // Only names met in a structured list hold together.
    EXPECT_THAT(knowing({}, {"Viriv & Dovorarar"}).split_credit("Viriv & Dovorarar"),
                ElementsAre("Viriv", "Dovorarar"));
    EXPECT_THAT(knowing({"Doe, John"}).split_credit("Doe, John"), ElementsAre("Doe, John"));
    EXPECT_THAT(knowing({"Doe, John"}, {"Doe", "John"}).split_credit("Doe, John"),
                ElementsAre("Doe", "John"));
}

TEST(ArtistCredit, ResolvingFindsTheIdBehindAName) {
    Library library;
    library.artists.edit().add_ref({{}, "Plain"}, true);
    library.artists.edit().add_ref({"ar7", "Known"}, true);
    EXPECT_EQ(library.artists->resolve("", " Plain "), (ArtistRef{"", "Plain"}));
    // Case is ignored in the lookup, but the caller's spelling comes back: "KNOWN", not "Known".
    EXPECT_EQ(library.artists->resolve("", "KNOWN"), (ArtistRef{"ar7", "KNOWN"}));
    // An id passed in wins over the ar7 stored under that name.
    EXPECT_EQ(library.artists->resolve("given", "Known"), (ArtistRef{"given", "Known"}));
}

TEST(ArtistCredit, ExpandsListedRefsThatNameSeveralArtists) {
    const Library library;
    const auto expand = [&](std::vector<ArtistRef> refs, std::string_view credit) {
        return library.expand_artist_refs(refs, credit);
    };
    EXPECT_THAT(expand({{"ar1", "A"}}, "A feat. B"), ElementsAre(ArtistRef{"ar1", "A"}, ArtistRef{"", "B"}));
    // ar1 stood for the combined name, so neither half may inherit it.
    EXPECT_THAT(expand({{"ar1", "A feat. B"}}, " "), ElementsAre(ArtistRef{"", "A"}, ArtistRef{"", "B"}));
    EXPECT_THAT(expand({{"ar1", " A "}}, "A"), ElementsAre(ArtistRef{"ar1", "A"}));
    EXPECT_THAT(expand({{"ar1", "A"}, {"ar2", "B & C"}}, ""),
                ElementsAre(ArtistRef{"ar1", "A"}, ArtistRef{"", "B"}, ArtistRef{"", "C"}));
    // Refs whose names differ only in case collapse into the first, even with different ids.
    EXPECT_THAT(expand({{"ar1", "A"}, {"ar2", "a"}}, ""), ElementsAre(ArtistRef{"ar1", "A"}));
    EXPECT_THAT(expand({}, "X vs Y"), ElementsAre(ArtistRef{"", "X"}, ArtistRef{"", "Y"}));

    EXPECT_THAT(library.album_artist_refs(album_by(" Solo ", {}, "ar9")),
                ElementsAre(ArtistRef{"ar9", "Solo"}));
    // The album's own id goes to a credit that names a single artist, as with " Solo " above; two
    // names leave ar9 unused.
    EXPECT_THAT(library.album_artist_refs(album_by("A & B", {}, "ar9")),
                ElementsAre(ArtistRef{"", "A"}, ArtistRef{"", "B"}));
    EXPECT_THAT(library.album_artist_refs(album_by(" ", {}, "ar9")), ElementsAre());
}

}  // namespace
}  // namespace vantor
