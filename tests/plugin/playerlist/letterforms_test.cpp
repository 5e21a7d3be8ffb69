// The letter tables held against ICU's transforms, an independent reference:
// Latin-ASCII for the Latin letters, Russian-, Ukrainian-, Belarusian-,
// Serbian- and Macedonian-Latin/BGN for the Cyrillic ones. Every difference is listed
// below with its reason; a difference not listed, or a listed one that is
// gone, fails. Without ICU the test fails: the tables are then unchecked.
#include "playerlist/letterforms.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <tuple>

#ifdef PI_HAVE_ICU
#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>
#endif

namespace {

// (transform, letter in UTF-8, our form, ICU's form)
using difference = std::tuple<std::string, std::string, std::string, std::string>;

// The differences and why our table differs.
const struct {
  difference d;
  const char* reason;
} EXPECTED[] = {
    {{"Latin-ASCII", "Ä", "Ae", "A"}, "FIDE writes German-speaking players' ä ö ü as ae oe ue"},
    {{"Latin-ASCII", "Ö", "Oe", "O"}, "as Ä"},
    {{"Latin-ASCII", "Ü", "Ue", "U"}, "as Ä"},
    {{"Latin-ASCII", "ä", "ae", "a"}, "as Ä"},
    {{"Latin-ASCII", "ö", "oe", "o"}, "as Ä"},
    {{"Latin-ASCII", "ü", "ue", "u"}, "as Ä"},
    {{"Latin-ASCII", "Đ", "Dj", "D"},
     "FIDE writes đ as dj in Serbian, Croatian, Montenegrin names"},
    {{"Latin-ASCII", "đ", "dj", "d"}, "as Đ"},
    {{"Latin-ASCII", "Æ", "Ae", "AE"}, "a name's capital: only its first letter is a capital"},
    {{"Latin-ASCII", "Þ", "Th", "TH"}, "as Æ"},
    {{"Latin-ASCII", "Ĳ", "Ij", "IJ"}, "as Æ"},
    {{"Latin-ASCII", "Œ", "Oe", "OE"}, "as Æ"},
    {{"Latin-ASCII", "Ə", "A", "Ə"}, "ICU keeps ə; FIDE writes Azerbaijani ə as a"},
    {{"Latin-ASCII", "ə", "a", "ə"}, "as Ə"},
    {{"Russian-Latin/BGN", "ё", "e", "ë"}, "FIDE writes ё as e; ë is no ASCII letter"},
    {{"Russian-Latin/BGN", "ъ", "", "ʺ"}, "FIDE drops the hard sign; ICU marks it"},
    {{"Russian-Latin/BGN", "ь", "", "ʹ"}, "FIDE drops the soft sign; ICU marks it"},
    {{"Russian-Latin/BGN", "э", "e", "·e"}, "ICU's dot parts э from a consonant; FIDE writes e"},
    {{"Ukrainian-Latin/BGN", "ь", "", "ʹ"}, "as the Russian soft sign"},
    {{"Belarusian-Latin/BGN", "г", "g", "h"},
     "Belarusian players' names reach FIDE through Russian: g (Zhigalko's Sergei)"},
    {{"Belarusian-Latin/BGN", "е", "e", "ye"}, "FIDE writes e after a consonant; ye is a variant"},
    {{"Belarusian-Latin/BGN", "ё", "e", "yo"}, "as the Russian ё; yo is a variant"},
    {{"Belarusian-Latin/BGN", "ь", "", "ʹ"}, "as the Russian soft sign"},
    {{"Serbian-Latin/BGN", "ж", "z", "ž"},
     "FIDE writes Serbian players in their Latin alphabet without the diacritics"},
    {{"Serbian-Latin/BGN", "ч", "c", "č"}, "as ж"},
    {{"Serbian-Latin/BGN", "ш", "s", "š"}, "as ж"},
    {{"Serbian-Latin/BGN", "ћ", "c", "ć"}, "as ж"},
    {{"Serbian-Latin/BGN", "ђ", "dj", "đ"}, "as the Latin đ: dj (Indjic)"},
    {{"Serbian-Latin/BGN", "џ", "dz", "dž"}, "as ж"},
    {{"Macedonian-Latin/BGN", "ж", "z", "ž"}, "as the Serbian ж"},
    {{"Macedonian-Latin/BGN", "ч", "c", "č"}, "as the Serbian ж (Pancevski)"},
    {{"Macedonian-Latin/BGN", "ш", "s", "š"}, "as the Serbian ж"},
    {{"Macedonian-Latin/BGN", "џ", "dz", "dž"}, "as the Serbian ж"},
    {{"Macedonian-Latin/BGN", "ѓ", "gj", "ǵ"},
     "FIDE writes Macedonian ѓ and ќ as the Macedonian Latin alphabet does: gj, kj"},
    {{"Macedonian-Latin/BGN", "ќ", "kj", "ḱ"}, "as ѓ"},
};

#ifdef PI_HAVE_ICU

std::string utf8(char32_t c) {
  std::string s;
  icu::UnicodeString(static_cast<UChar32>(c)).toUTF8String(s);
  return s;
}

// `id` over `text`, in UTF-8, composed (NFC): some transforms write a
// letter and a combining accent (c and U+0301 for ć).
std::string transform(const char* id, const icu::UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> t(
      icu::Transliterator::createInstance(id, UTRANS_FORWARD, status));
  EXPECT_TRUE(U_SUCCESS(status)) << id << ": " << u_errorName(status);
  if (!t) return {};
  icu::UnicodeString s = text;
  t->transliterate(s);
  s = icu::Normalizer2::getNFCInstance(status)->normalize(s, status);
  EXPECT_TRUE(U_SUCCESS(status)) << id << ": " << u_errorName(status);
  std::string out;
  s.toUTF8String(out);
  return out;
}

// A lowercase Cyrillic letter inside a word (between two б), as the
// transform romanises it there; the letter itself when the transform's
// alphabet lacks it.
std::string inside_word(const char* id, char32_t letter) {
  icu::UnicodeString s;
  s.append(static_cast<UChar32>(U'б')).append(static_cast<UChar32>(letter));
  s.append(static_cast<UChar32>(U'б'));
  std::string out = transform(id, s);
  if (out.size() < 2 || out.front() != 'b' || out.back() != 'b') return utf8(letter);
  return out.substr(1, out.size() - 2);
}

TEST(LetterForms, TheTablesAgreeWithIcuButForTheListedDifferences) {
  std::set<difference> found;
  for (const latin_form& row : latin_forms()) {
    std::string icu =
        transform("Latin-ASCII", icu::UnicodeString(static_cast<UChar32>(row.letter)));
    if (icu != row.form) found.insert({"Latin-ASCII", utf8(row.letter), row.form, icu});
  }
  // The common scheme is held against the Russian and the Belarusian
  // transforms over their alphabets, the Ukrainian one against the
  // Ukrainian, the Serbian one against the Serbian and the Macedonian.
  const struct {
    const char* id;
    cyrillic_scheme scheme;
  } transforms[] = {
      {"Russian-Latin/BGN", cyrillic_scheme::common},
      {"Belarusian-Latin/BGN", cyrillic_scheme::common},
      {"Ukrainian-Latin/BGN", cyrillic_scheme::ukrainian},
      {"Serbian-Latin/BGN", cyrillic_scheme::serbian},
      {"Macedonian-Latin/BGN", cyrillic_scheme::serbian},
  };
  for (const cyrillic_form& row : cyrillic_forms()) {
    for (const auto& [id, scheme] : transforms) {
      const std::string ours = row.form(scheme);
      std::string icu = inside_word(id, row.letter);
      if (icu == utf8(row.letter)) continue;  // not a letter of that alphabet
      if (icu != ours) found.insert({id, utf8(row.letter), ours, icu});
    }
  }
  std::set<difference> listed;
  for (const auto& e : EXPECTED) listed.insert(e.d);
  for (const difference& d : found)
    EXPECT_TRUE(listed.count(d)) << "not listed: " << std::get<0>(d) << " " << std::get<1>(d)
                                 << " ours \"" << std::get<2>(d) << "\" ICU \"" << std::get<3>(d)
                                 << "\"";
  for (const difference& d : listed)
    EXPECT_TRUE(found.count(d)) << "listed but gone: " << std::get<0>(d) << " " << std::get<1>(d);
}

#else

TEST(LetterForms, TheTablesAgreeWithIcuButForTheListedDifferences) {
  FAIL() << "ICU (Debian's libicu-dev) is needed to hold the letter tables against its transforms";
}

#endif

TEST(LetterForms, LookupsFindTheirRows) {
  ASSERT_NE(find_latin_form(U'č'), nullptr);
  EXPECT_STREQ(find_latin_form(U'č')->form, "c");
  EXPECT_STREQ(find_latin_form(U'ß')->form, "ss");
  EXPECT_STREQ(find_latin_form(U'ü')->second, "u");
  EXPECT_EQ(find_latin_form(U'a'), nullptr);
  EXPECT_EQ(find_latin_form(U'Ж'), nullptr);
  EXPECT_EQ(lower_cyrillic(U'Ж'), U'ж');
  EXPECT_EQ(lower_cyrillic(U'Ё'), U'ё');
  EXPECT_EQ(lower_cyrillic(U'Ґ'), U'ґ');
  EXPECT_EQ(lower_cyrillic(U'Ў'), U'ў');
  for (char32_t c = U'Ђ'; c <= U'Џ'; ++c) {
    if (c == U'Ѝ') continue;  // Ѝ: a Bulgarian and Macedonian accented и, not in the table
    ASSERT_NE(find_cyrillic_form(lower_cyrillic(c)), nullptr) << int(c);
    EXPECT_EQ(lower_cyrillic(c), c + 0x50);
  }
  EXPECT_STREQ(find_cyrillic_form(U'ћ')->serbian, "c");
  EXPECT_EQ(lower_cyrillic(U'z'), 0u);
  EXPECT_STREQ(find_cyrillic_form(U'щ')->common, "shch");
}

}  // namespace
