/*
 * Ranks candidate names against a mistyped word by case-blind Levenshtein distance, counting a
 * candidate that contains the word as close. DidYouMean phrases the best three as a hint to append
 * to an error.
 */
#include "NearestNames.h"

#include <algorithm>
#include <cctype>

namespace vmfx {
namespace {
std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::size_t EditDistance(const std::string& a, const std::string& b) {
    // Only one row of the distance table is kept; diagonal carries the previous row's value at j-1
    // before that value is overwritten. "rate" against "rat" gives 1.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}
} // namespace

std::vector<std::string> NearestNames(const std::string& word,
                                      const std::vector<std::string>& candidates) {
    const std::string w = Lower(word);
    if (w.empty())
        return {};
    struct Scored {
        std::size_t distance, edits;
        std::string name;
    };
    std::vector<Scored> scored;
    // The allowance grows with the word: up to 8 letters it is 2, and a 9-letter word allows 3.
    const std::size_t allowed = std::max<std::size_t>(2, w.size() / 3);
    for (const std::string& candidate : candidates) {
        const std::string c = Lower(candidate);
        const std::size_t edits = EditDistance(w, c);
        std::size_t distance = edits;
        // A word of three letters or more found inside a candidate counts as distance 1, so "blur"
        // matches "gaussian_blur" despite nine edits.
        if (w.size() >= 3 && c.find(w) != std::string::npos)
            distance = std::min(distance, std::size_t(1));
        if (distance <= allowed)
            scored.push_back({distance, edits, candidate});
    }
    // Ties on distance fall back to the true edit count, and the stable sort keeps the candidates'
    // own order after that.
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.edits < b.edits;
    });
    std::vector<std::string> names;
    for (const Scored& s : scored)
        if (names.size() < 3)
            names.push_back(s.name);
    return names;
}

std::string DidYouMean(const std::string& word, const std::vector<std::string>& candidates) {
    const std::vector<std::string> names = NearestNames(word, candidates);
    if (names.empty())
        return {};
    std::string text = "; did you mean ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Three names read as "a", "b" or "c"; two read as "a" or "b".
        if (i > 0)
            text += i + 1 == names.size() ? " or " : ", ";
        text += "\"" + names[i] + "\"";
    }
    return text + "?";
}
} // namespace vmfx
