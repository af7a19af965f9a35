#pragma once
// The questionnaire's six lists and the rules of its confirmation, apart
// from the dialog so they are tested without a screen. The index of an
// entry is what the service receives, so the order of every list is fixed.

#include <array>
#include <string>
#include <vector>

class CFNKSettings;

namespace fnk::ui {

/// The six questions in the order the confirmation reads them.
enum class Question { Sex, Age, Occupation, Environment, Address, Magazine };
inline constexpr int kQuestionCount = 6;

/// The entries of a question's list; entry 0 is the prompt (not answered).
const std::vector<std::string>& QuestionEntries(Question question);

/// The stored answers (0 for unanswered or no settings).
std::array<int, kQuestionCount> ReadAnswers(const CFNKSettings* settings);

/// Writes every answered question (index not 0) to the settings at once and
/// returns true when all six are answered. Without settings nothing is
/// written and the answers count as complete (the dialog then closes).
bool ConfirmAnswers(CFNKSettings* settings, const std::array<int, kQuestionCount>& answers);

} // namespace fnk::ui
