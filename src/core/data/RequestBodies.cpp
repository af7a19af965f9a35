/*
 * Builds the form bodies of the service requests by plain string concatenation. ModifyClient and
 * Completion start from the DailyDownload body and append further pairs. AnswersFrom and
 * EncodedClientId gather the inputs from the settings, the edition and the client id store.
 */
#include "data/RequestBodies.h"

#include "data/CFNKClientIdCodec.h"
#include "data/CFNKClientIdFile.h"
#include "data/CFNKEdition.h"
#include "data/CFNKSettings.h"

#include <cstdio>
#include <stdexcept>

namespace fnk {
namespace {

constexpr const char* kClientIdField = "client_id=";
constexpr const char* kCalendarIdField = "calendar_id=";

} // namespace

std::string RequestBodies::DailyDownload(std::string_view encodedId)
{
    return kClientIdField + std::string(encodedId);
}

std::string RequestBodies::NewClient(const QuestionnaireAnswers& a)
{
    // The field order is fixed. Each number is written in decimal by std::to_string.
    return "sex=" + std::to_string(a.sex) + "&work=" + std::to_string(a.work) + "&env=" + std::to_string(a.env)
        + "&magazine=" + std::to_string(a.magazine) + "&age=" + std::to_string(a.age) + "&area="
        + std::to_string(a.area) + "&app_id=" + std::to_string(a.appId);
}

std::string RequestBodies::ModifyClient(std::string_view encodedId, const QuestionnaireAnswers& answers)
{
    return DailyDownload(encodedId) + "&" + NewClient(answers);
}

std::string RequestBodies::Completion(std::string_view encodedId, const std::vector<ReportMonth>& months)
{
    std::string body = DailyDownload(encodedId);
    // With no months the body is only the client_id pair, with no empty calendar_id.
    if (months.empty())
        return body;
    body += '&';
    body += kCalendarIdField;
    char buf[16];
    for (size_t i = 0; i < months.size(); ++i) {
        const ReportMonth& m = months[i];
        // This check also keeps the snprintf output within buf: at most six digits plus the NUL.
        // Year 7, month 3 gives "000703".
        if (m.year < 0 || m.year > 9999 || m.month < 1 || m.month > 12)
            throw std::invalid_argument("completion report: month " + std::to_string(m.year) + "/"
                                        + std::to_string(m.month) + " at position " + std::to_string(i)
                                        + " is not a calendar month");
        std::snprintf(buf, sizeof buf, "%04d%02d", m.year, m.month);
        // The months are joined by "," in the order given, with no separator before the first.
        if (i > 0)
            body += ',';
        body += buf;
    }
    return body;
}

QuestionnaireAnswers RequestBodies::AnswersFrom(const CFNKSettings& settings, const CFNKEdition& edition)
{
    QuestionnaireAnswers a;
    settings.ReadSex(a.sex);
    settings.ReadOccupation(a.work);
    settings.ReadEnvironment(a.env);
    settings.ReadMagazine(a.magazine);
    settings.ReadAge(a.age);
    settings.ReadAddress(a.area);
    a.appId = edition.AppliKind();
    return a;
}

std::string RequestBodies::EncodedClientId(const CFNKClientIdFile& store)
{
    std::string stored;
    // A failed load gives an empty identity instead of encoding whatever is left in stored.
    if (!store.Load(stored))
        return {};
    return CFNKClientIdCodec::Encode(stored);
}

} // namespace fnk
