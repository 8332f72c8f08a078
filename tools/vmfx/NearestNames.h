#pragma once
// "Did you mean" for mistyped names: the candidates closest to a word.
#include <string>
#include <vector>

namespace vmfx {
// The candidates nearest to word (case ignored) by edit distance, best first, at most three;
// empty when none is close enough to be a likely typo. A candidate that contains the word
// counts as close.
std::vector<std::string> NearestNames(const std::string& word,
                                      const std::vector<std::string>& candidates);
// `; did you mean "a" or "b"?`, or empty.
std::string DidYouMean(const std::string& word, const std::vector<std::string>& candidates);
} // namespace vmfx
