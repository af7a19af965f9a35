#pragma once
// The form bodies of the four service requests: "name=value" pairs joined
// by "&". Every value is digits, upper-case hexadecimal letters or commas,
// so nothing needs percent-encoding.

#include <string>
#include <string_view>
#include <vector>

class CFNKClientIdFile;
class CFNKEdition;
class CFNKSettings;

namespace fnk {

/// The questionnaire answers and the edition number a registration carries.
struct QuestionnaireAnswers {
    int sex = 0;
    int work = 0;
    int env = 0;
    int magazine = 0;
    int age = 0;
    int area = 0;
    int appId = 0;
};

/// A month of a completion report.
struct ReportMonth {
    int year = 0;  ///< 0 to 9999
    int month = 0; ///< 1 to 12
};

class RequestBodies {
public:
    /// "client_id=" + the transmitted identity.
    static std::string DailyDownload(std::string_view encodedId);
    /// "sex=..&work=..&env=..&magazine=..&age=..&area=..&app_id=..".
    static std::string NewClient(const QuestionnaireAnswers& answers);
    /// "client_id=" + identity + "&" + the new-client body.
    static std::string ModifyClient(std::string_view encodedId, const QuestionnaireAnswers& answers);
    /// "client_id=" + identity, then "&calendar_id=" and the months as
    /// "%04d%02d" joined by "," when there are any. Raises
    /// std::invalid_argument for a month outside 1..12 or a year outside
    /// 0..9999.
    static std::string Completion(std::string_view encodedId, const std::vector<ReportMonth>& months);

    /// The answers from the settings and the edition's AppliKind number.
    static QuestionnaireAnswers AnswersFrom(const CFNKSettings& settings, const CFNKEdition& edition);
    /// The identity for a request: loaded from the store and encoded
    /// afresh; empty when nothing valid is stored.
    static std::string EncodedClientId(const CFNKClientIdFile& store);
};

} // namespace fnk
