/*
 * Holds the fixed entry lists of the six questionnaire questions and moves answers between list
 * indices and CFNKSettings. A table of member-function pointers, indexed by the Question value,
 * pairs each question with its settings reader and writer. This lets ReadAnswers and
 * ConfirmAnswers loop over questions instead of naming each one. Reading maps stored values
 * outside a list's range to 0. Confirming writes only the answered questions and reports whether
 * any question was left at the prompt.
 */
#include "QuestionnaireAnswers.h"

#include "data/CFNKSettings.h"

namespace fnk::ui {

namespace {

// In every list, entry 0 is the prompt, and an answer is stored as the index of its entry.
const std::vector<std::string> kSex = {"選択してください", "男性", "女性"};
const std::vector<std::string> kAge = {"選択してください", "10歳未満", "10歳～15歳", "16歳～20歳", "21歳～25歳",
                                       "26歳～30歳", "31歳～35歳", "36歳～40歳", "41歳～45歳", "46歳～50歳",
                                       "51歳～55歳", "56歳～60歳", "61歳以上"};
const std::vector<std::string> kOccupation = {"選択してください", "会社員", "公務員", "自営業", "主婦",
                                              "中学生", "高校生", "大学生", "専門学校生", "その他"};
const std::vector<std::string> kEnvironment = {"選択してください", "オフィス", "学校", "自宅（ダイヤルアップ）",
                                               "自宅（常時接続）", "その他"};
const std::vector<std::string> kAddress = {
    "選択してください", "北海道", "青森県", "岩手県", "宮城県", "秋田県", "山形県", "福島県", "茨城県",
    "栃木県", "群馬県", "埼玉県", "千葉県", "東京都", "神奈川県", "山梨県", "長野県", "新潟県",
    "富山県", "石川県", "福井県", "岐阜県", "静岡県", "愛知県", "三重県", "滋賀県", "京都府",
    "大阪府", "兵庫県", "奈良県", "和歌山県", "鳥取県", "島根県", "岡山県", "広島県", "山口県",
    "徳島県", "香川県", "愛媛県", "高知県", "福岡県", "佐賀県", "長崎県", "熊本県", "大分県",
    "宮崎県", "鹿児島県", "沖縄県", "その他"};
const std::vector<std::string> kMagazine = {
    "選択してください", "asAyan", "Boon", "BRIO", "BRUTUS", "dancyu", "Gainer", "Hot・dog PRESS",
    "MEN'S CLUB", "MEN'S NON・NO", "MR.ハイファッション", "pen", "POPEYE", "relax", "sabra", "Smart",
    "SPA！", "Tarzan", "25ans", "A-Girl ", "an･an", "ar", "BAILA", "CanCam", "Caz", "ChouChou",
    "CLASSY.", "COSMOPOLITAN", "CREA", "CUTiE", "Domani", "ef", "ELLE DECO", "ELLE JAPON", "ESSE",
    "FIGARO JAPON", "FRaU", "GＩNZA", "gli", "Grand Magasin", "Grazia", "Hanako", "JJ",
    "La Vie de 30ans", "LEE", "LUCi", "marie claire japon", "mina", "mini", "MISS", "MORE", "nicola",
    "non・no", "Oggi", "Olive", "OZ magazine", "Ray", "SCawaii！", "SEDA", "spring", "SPUR", "Style",
    "VERY", "Vingtaine", "ViVi", "VoCE", "VOGUE", "with", "Ｚipper", "オレンジページ", "クロワッサン",
    "レタスクラブ", "装苑", "日経WOMAN", "流行通信", "TOKYO1週間", "Walker各誌", "ぴあ", "Begin", "DIME",
    "GET ON！", "mono magazine", "日経トレンディ", "Casa BRUTUS", "CUT", "spoon.", "STUDIO VOICE", "SWITCH",
    "その他 男性週刊誌", "その他 女性週刊誌", "その他 スポーツ誌", "その他 PCネット誌", "その他 ゲーム誌",
    "その他 音楽誌", "その他 自動車誌", "その他 経済誌", "その他 コミック誌", "その他 デザイン誌",
    "その他 テレビ情報誌"};

using Reader = bool (CFNKSettings::*)(int&) const;
using Writer = bool (CFNKSettings::*)(int);

// One question's settings accessors, called through ->* on a settings object.
struct Access {
    Reader read;
    Writer write;
};

// In the order of Question.
const std::array<Access, kQuestionCount> kAccess = {{
    {&CFNKSettings::ReadSex, &CFNKSettings::WriteSex},
    {&CFNKSettings::ReadAge, &CFNKSettings::WriteAge},
    {&CFNKSettings::ReadOccupation, &CFNKSettings::WriteOccupation},
    {&CFNKSettings::ReadEnvironment, &CFNKSettings::WriteEnvironment},
    {&CFNKSettings::ReadAddress, &CFNKSettings::WriteAddress},
    {&CFNKSettings::ReadMagazine, &CFNKSettings::WriteMagazine},
}};

} // namespace

const std::vector<std::string>& QuestionEntries(Question question)
{
    // Magazine breaks to the shared return after the switch, so every path returns a list,
    // including an enum value outside the listed ones.
    switch (question) {
    case Question::Sex: return kSex;
    case Question::Age: return kAge;
    case Question::Occupation: return kOccupation;
    case Question::Environment: return kEnvironment;
    case Question::Address: return kAddress;
    case Question::Magazine: break;
    }
    return kMagazine;
}

std::array<int, kQuestionCount> ReadAnswers(const CFNKSettings* settings)
{
    // Zero-initialized, so a null settings object yields six unanswered questions.
    std::array<int, kQuestionCount> answers{};
    if (!settings)
        return answers;
    for (int q = 0; q < kQuestionCount; ++q) {
        // The reader's bool result is not used. Because value starts at 0, the question reads as
        // unanswered if the reader leaves it unset.
        int value = 0;
        (settings->*kAccess[static_cast<size_t>(q)].read)(value);
        // Sex has three entries, for example, so a stored 2 is kept, while 3 or -1 becomes 0.
        const int entries = static_cast<int>(QuestionEntries(static_cast<Question>(q)).size());
        // A stored index outside the list shows the prompt.
        answers[static_cast<size_t>(q)] = value > 0 && value < entries ? value : 0;
    }
    return answers;
}

bool ConfirmAnswers(CFNKSettings* settings, const std::array<int, kQuestionCount>& answers)
{
    // With no settings there is nothing to write; returning true lets the dialog close.
    if (!settings)
        return true;
    bool complete = true;
    for (int q = 0; q < kQuestionCount; ++q) {
        const int value = answers[static_cast<size_t>(q)];
        // An unanswered question is skipped rather than written, so its stored value is left as it
        // was. Answers {1, 0, 2, 3, 4, 5} write five questions and return false.
        if (value == 0) {
            complete = false;
            continue;
        }
        (settings->*kAccess[static_cast<size_t>(q)].write)(value);
    }
    return complete;
}

} // namespace fnk::ui
