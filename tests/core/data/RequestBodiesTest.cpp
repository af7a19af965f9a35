/*
 * Tests the builders of the form-encoded request bodies: daily download, new client, client
 * modification and completion report. It also tests the helpers that gather questionnaire answers
 * from the settings and edition files and the encoded client id from the identity store. The
 * expected strings fix the field order and the zero defaults.
 */
#include "data/CFNKClientIdCodec.h"
#include "data/CFNKClientIdFile.h"
#include "data/CFNKEdition.h"
#include "data/CFNKSettings.h"
#include "data/RequestBodies.h"
#include "AtomicFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace fnk;

TEST(RequestBodies, TheFourBodies)
{
    // The seven values fill sex, work, env, magazine, age, area and app_id in that order, as the
    // expected body shows.
    const QuestionnaireAnswers a{1, 2, 3, 4, 5, 47, 1};
    const std::string id = "411033055077099010";
    EXPECT_EQ(RequestBodies::DailyDownload(id), "client_id=411033055077099010");
    EXPECT_EQ(RequestBodies::NewClient(a), "sex=1&work=2&env=3&magazine=4&age=5&area=47&app_id=1");
    EXPECT_EQ(RequestBodies::ModifyClient(id, a),
              "client_id=411033055077099010&sex=1&work=2&env=3&magazine=4&age=5&area=47&app_id=1");
    EXPECT_EQ(RequestBodies::NewClient({}), "sex=0&work=0&env=0&magazine=0&age=0&area=0&app_id=0");
    // An empty id still produces the key with an empty value.
    EXPECT_EQ(RequestBodies::DailyDownload(""), "client_id=");
}

TEST(RequestBodies, CompletionMonths)
{
    const std::string id = "411033055077099010";
    EXPECT_EQ(RequestBodies::Completion(id, {}), "client_id=411033055077099010");
    EXPECT_EQ(RequestBodies::Completion(id, {{2002, 4}}), "client_id=411033055077099010&calendar_id=200204");
    // Months are padded to six digits, so year 999, month 3 becomes 099903. The months are joined
    // with commas.
    EXPECT_EQ(RequestBodies::Completion(id, {{2002, 12}, {2003, 1}, {999, 3}}),
              "client_id=411033055077099010&calendar_id=200212,200301,099903");
    // A bad month throws std::invalid_argument even after a valid one. The bad cases are months 0
    // and 13 and years -1 and 10000.
    for (const ReportMonth bad : {ReportMonth{2002, 0}, ReportMonth{2002, 13}, ReportMonth{-1, 5},
                                  ReportMonth{10000, 5}})
        EXPECT_THROW(RequestBodies::Completion(id, {{2002, 4}, bad}), std::invalid_argument);
}

TEST(RequestBodies, AnswersAndIdentityFromTheFiles)
{
    TempDir dir;
    CFNKSettings settings(dir.Path() / "fennock.ini");
    CFNKEdition edition(dir.Path() / "fennock.const");
    CFNKClientIdFile store(dir.Path() / "client.ini");
    ASSERT_TRUE(WriteFileAtomically(dir.Path() / "fennock.const", std::string_view("AppliKind=01\n")));
    ASSERT_TRUE(WriteFileAtomically(dir.Path() / "fennock.ini",
                                    std::string_view("[アンケート]\n性別=2\n職業=7abc\nPC環境=x\n住所=13\n")));
    settings.WriteAge(3);
    settings.WriteMagazine(9);
    // "7abc" counts as 7, "x" as 0 and absent keys as 0. AppliKind=01 gives app_id 1, and age and
    // magazine come from the settings writes above.
    EXPECT_EQ(RequestBodies::NewClient(RequestBodies::AnswersFrom(settings, edition)),
              "sex=2&work=7&env=0&magazine=9&age=3&area=13&app_id=1");

    EXPECT_EQ(RequestBodies::EncodedClientId(store), "");
    ASSERT_TRUE(store.Store("0"));
    // A stored "0" encodes to the same empty string as having no identity.
    EXPECT_EQ(RequestBodies::EncodedClientId(store), "");
    ASSERT_TRUE(store.Store("C0FFEE1234"));
    // The encoded text is not compared directly; the test checks that decoding it gives back the
    // stored id.
    const std::string encoded = RequestBodies::EncodedClientId(store);
    std::string decoded;
    EXPECT_EQ(CFNKClientIdCodec::Decode(encoded, decoded), CFNKClientIdCodec::kOk);
    EXPECT_EQ(decoded, "C0FFEE1234");
}
