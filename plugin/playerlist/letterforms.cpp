// The letter tables: one row a letter and its forms.
#include "playerlist/letterforms.h"

#include <algorithm>
#include <iterator>

namespace {

// Latin letters outside Windows-1251: Latin-1, Latin Extended-A, the
// letters of Extended-B that names use (Romanian ș ț, Azerbaijani ə, pinyin
// ǎ ǐ ǒ ǔ, Vietnamese ơ ư) and the Vietnamese letters of Latin Extended
// Additional. The diacritic is dropped; FIDE writes ä ö ü as ae oe ue for
// German-speaking players, đ as dj in Serbian, Croatian and Montenegrin
// names, and ß ss, œ oe, þ th, ð d, ł l, ı i, ə a.
const latin_form LATIN[] = {
    {0x00C0, "A", ""},    // À
    {0x00C1, "A", ""},    // Á
    {0x00C2, "A", ""},    // Â
    {0x00C3, "A", ""},    // Ã
    {0x00C4, "Ae", "A"},  // Ä
    {0x00C5, "A", ""},    // Å
    {0x00C6, "Ae", "A"},  // Æ
    {0x00C7, "C", ""},    // Ç
    {0x00C8, "E", ""},    // È
    {0x00C9, "E", ""},    // É
    {0x00CA, "E", ""},    // Ê
    {0x00CB, "E", ""},    // Ë
    {0x00CC, "I", ""},    // Ì
    {0x00CD, "I", ""},    // Í
    {0x00CE, "I", ""},    // Î
    {0x00CF, "I", ""},    // Ï
    {0x00D0, "D", ""},    // Ð
    {0x00D1, "N", ""},    // Ñ
    {0x00D2, "O", ""},    // Ò
    {0x00D3, "O", ""},    // Ó
    {0x00D4, "O", ""},    // Ô
    {0x00D5, "O", ""},    // Õ
    {0x00D6, "Oe", "O"},  // Ö
    {0x00D8, "O", ""},    // Ø
    {0x00D9, "U", ""},    // Ù
    {0x00DA, "U", ""},    // Ú
    {0x00DB, "U", ""},    // Û
    {0x00DC, "Ue", "U"},  // Ü
    {0x00DD, "Y", ""},    // Ý
    {0x00DE, "Th", ""},   // Þ
    {0x00DF, "ss", ""},   // ß
    {0x00E0, "a", ""},    // à
    {0x00E1, "a", ""},    // á
    {0x00E2, "a", ""},    // â
    {0x00E3, "a", ""},    // ã
    {0x00E4, "ae", "a"},  // ä
    {0x00E5, "a", ""},    // å
    {0x00E6, "ae", "a"},  // æ
    {0x00E7, "c", ""},    // ç
    {0x00E8, "e", ""},    // è
    {0x00E9, "e", ""},    // é
    {0x00EA, "e", ""},    // ê
    {0x00EB, "e", ""},    // ë
    {0x00EC, "i", ""},    // ì
    {0x00ED, "i", ""},    // í
    {0x00EE, "i", ""},    // î
    {0x00EF, "i", ""},    // ï
    {0x00F0, "d", ""},    // ð
    {0x00F1, "n", ""},    // ñ
    {0x00F2, "o", ""},    // ò
    {0x00F3, "o", ""},    // ó
    {0x00F4, "o", ""},    // ô
    {0x00F5, "o", ""},    // õ
    {0x00F6, "oe", "o"},  // ö
    {0x00F8, "o", ""},    // ø
    {0x00F9, "u", ""},    // ù
    {0x00FA, "u", ""},    // ú
    {0x00FB, "u", ""},    // û
    {0x00FC, "ue", "u"},  // ü
    {0x00FD, "y", ""},    // ý
    {0x00FE, "th", ""},   // þ
    {0x00FF, "y", ""},    // ÿ
    {0x0100, "A", ""},    // Ā
    {0x0101, "a", ""},    // ā
    {0x0102, "A", ""},    // Ă
    {0x0103, "a", ""},    // ă
    {0x0104, "A", ""},    // Ą
    {0x0105, "a", ""},    // ą
    {0x0106, "C", ""},    // Ć
    {0x0107, "c", ""},    // ć
    {0x0108, "C", ""},    // Ĉ
    {0x0109, "c", ""},    // ĉ
    {0x010A, "C", ""},    // Ċ
    {0x010B, "c", ""},    // ċ
    {0x010C, "C", ""},    // Č
    {0x010D, "c", ""},    // č
    {0x010E, "D", ""},    // Ď
    {0x010F, "d", ""},    // ď
    {0x0110, "Dj", "D"},  // Đ
    {0x0111, "dj", "d"},  // đ
    {0x0112, "E", ""},    // Ē
    {0x0113, "e", ""},    // ē
    {0x0114, "E", ""},    // Ĕ
    {0x0115, "e", ""},    // ĕ
    {0x0116, "E", ""},    // Ė
    {0x0117, "e", ""},    // ė
    {0x0118, "E", ""},    // Ę
    {0x0119, "e", ""},    // ę
    {0x011A, "E", ""},    // Ě
    {0x011B, "e", ""},    // ě
    {0x011C, "G", ""},    // Ĝ
    {0x011D, "g", ""},    // ĝ
    {0x011E, "G", ""},    // Ğ
    {0x011F, "g", ""},    // ğ
    {0x0120, "G", ""},    // Ġ
    {0x0121, "g", ""},    // ġ
    {0x0122, "G", ""},    // Ģ
    {0x0123, "g", ""},    // ģ
    {0x0124, "H", ""},    // Ĥ
    {0x0125, "h", ""},    // ĥ
    {0x0126, "H", ""},    // Ħ
    {0x0127, "h", ""},    // ħ
    {0x0128, "I", ""},    // Ĩ
    {0x0129, "i", ""},    // ĩ
    {0x012A, "I", ""},    // Ī
    {0x012B, "i", ""},    // ī
    {0x012C, "I", ""},    // Ĭ
    {0x012D, "i", ""},    // ĭ
    {0x012E, "I", ""},    // Į
    {0x012F, "i", ""},    // į
    {0x0130, "I", ""},    // İ
    {0x0131, "i", ""},    // ı
    {0x0132, "Ij", ""},   // Ĳ
    {0x0133, "ij", ""},   // ĳ
    {0x0134, "J", ""},    // Ĵ
    {0x0135, "j", ""},    // ĵ
    {0x0136, "K", ""},    // Ķ
    {0x0137, "k", ""},    // ķ
    {0x0138, "q", ""},    // ĸ
    {0x0139, "L", ""},    // Ĺ
    {0x013A, "l", ""},    // ĺ
    {0x013B, "L", ""},    // Ļ
    {0x013C, "l", ""},    // ļ
    {0x013D, "L", ""},    // Ľ
    {0x013E, "l", ""},    // ľ
    {0x013F, "L", ""},    // Ŀ
    {0x0140, "l", ""},    // ŀ
    {0x0141, "L", ""},    // Ł
    {0x0142, "l", ""},    // ł
    {0x0143, "N", ""},    // Ń
    {0x0144, "n", ""},    // ń
    {0x0145, "N", ""},    // Ņ
    {0x0146, "n", ""},    // ņ
    {0x0147, "N", ""},    // Ň
    {0x0148, "n", ""},    // ň
    {0x0149, "'n", ""},   // ŉ
    {0x014A, "N", ""},    // Ŋ
    {0x014B, "n", ""},    // ŋ
    {0x014C, "O", ""},    // Ō
    {0x014D, "o", ""},    // ō
    {0x014E, "O", ""},    // Ŏ
    {0x014F, "o", ""},    // ŏ
    {0x0150, "O", ""},    // Ő
    {0x0151, "o", ""},    // ő
    {0x0152, "Oe", ""},   // Œ
    {0x0153, "oe", ""},   // œ
    {0x0154, "R", ""},    // Ŕ
    {0x0155, "r", ""},    // ŕ
    {0x0156, "R", ""},    // Ŗ
    {0x0157, "r", ""},    // ŗ
    {0x0158, "R", ""},    // Ř
    {0x0159, "r", ""},    // ř
    {0x015A, "S", ""},    // Ś
    {0x015B, "s", ""},    // ś
    {0x015C, "S", ""},    // Ŝ
    {0x015D, "s", ""},    // ŝ
    {0x015E, "S", ""},    // Ş
    {0x015F, "s", ""},    // ş
    {0x0160, "S", ""},    // Š
    {0x0161, "s", ""},    // š
    {0x0162, "T", ""},    // Ţ
    {0x0163, "t", ""},    // ţ
    {0x0164, "T", ""},    // Ť
    {0x0165, "t", ""},    // ť
    {0x0166, "T", ""},    // Ŧ
    {0x0167, "t", ""},    // ŧ
    {0x0168, "U", ""},    // Ũ
    {0x0169, "u", ""},    // ũ
    {0x016A, "U", ""},    // Ū
    {0x016B, "u", ""},    // ū
    {0x016C, "U", ""},    // Ŭ
    {0x016D, "u", ""},    // ŭ
    {0x016E, "U", ""},    // Ů
    {0x016F, "u", ""},    // ů
    {0x0170, "U", ""},    // Ű
    {0x0171, "u", ""},    // ű
    {0x0172, "U", ""},    // Ų
    {0x0173, "u", ""},    // ų
    {0x0174, "W", ""},    // Ŵ
    {0x0175, "w", ""},    // ŵ
    {0x0176, "Y", ""},    // Ŷ
    {0x0177, "y", ""},    // ŷ
    {0x0178, "Y", ""},    // Ÿ
    {0x0179, "Z", ""},    // Ź
    {0x017A, "z", ""},    // ź
    {0x017B, "Z", ""},    // Ż
    {0x017C, "z", ""},    // ż
    {0x017D, "Z", ""},    // Ž
    {0x017E, "z", ""},    // ž
    {0x017F, "s", ""},    // ſ
    {0x018F, "A", ""},    // Ə
    {0x01A0, "O", ""},    // Ơ
    {0x01A1, "o", ""},    // ơ
    {0x01AF, "U", ""},    // Ư
    {0x01B0, "u", ""},    // ư
    {0x01CD, "A", ""},    // Ǎ
    {0x01CE, "a", ""},    // ǎ
    {0x01CF, "I", ""},    // Ǐ
    {0x01D0, "i", ""},    // ǐ
    {0x01D1, "O", ""},    // Ǒ
    {0x01D2, "o", ""},    // ǒ
    {0x01D3, "U", ""},    // Ǔ
    {0x01D4, "u", ""},    // ǔ
    {0x0218, "S", ""},    // Ș
    {0x0219, "s", ""},    // ș
    {0x021A, "T", ""},    // Ț
    {0x021B, "t", ""},    // ț
    {0x0259, "a", ""},    // ə
    {0x1EA0, "A", ""},    // Ạ
    {0x1EA1, "a", ""},    // ạ
    {0x1EA2, "A", ""},    // Ả
    {0x1EA3, "a", ""},    // ả
    {0x1EA4, "A", ""},    // Ấ
    {0x1EA5, "a", ""},    // ấ
    {0x1EA6, "A", ""},    // Ầ
    {0x1EA7, "a", ""},    // ầ
    {0x1EA8, "A", ""},    // Ẩ
    {0x1EA9, "a", ""},    // ẩ
    {0x1EAA, "A", ""},    // Ẫ
    {0x1EAB, "a", ""},    // ẫ
    {0x1EAC, "A", ""},    // Ậ
    {0x1EAD, "a", ""},    // ậ
    {0x1EAE, "A", ""},    // Ắ
    {0x1EAF, "a", ""},    // ắ
    {0x1EB0, "A", ""},    // Ằ
    {0x1EB1, "a", ""},    // ằ
    {0x1EB2, "A", ""},    // Ẳ
    {0x1EB3, "a", ""},    // ẳ
    {0x1EB4, "A", ""},    // Ẵ
    {0x1EB5, "a", ""},    // ẵ
    {0x1EB6, "A", ""},    // Ặ
    {0x1EB7, "a", ""},    // ặ
    {0x1EB8, "E", ""},    // Ẹ
    {0x1EB9, "e", ""},    // ẹ
    {0x1EBA, "E", ""},    // Ẻ
    {0x1EBB, "e", ""},    // ẻ
    {0x1EBC, "E", ""},    // Ẽ
    {0x1EBD, "e", ""},    // ẽ
    {0x1EBE, "E", ""},    // Ế
    {0x1EBF, "e", ""},    // ế
    {0x1EC0, "E", ""},    // Ề
    {0x1EC1, "e", ""},    // ề
    {0x1EC2, "E", ""},    // Ể
    {0x1EC3, "e", ""},    // ể
    {0x1EC4, "E", ""},    // Ễ
    {0x1EC5, "e", ""},    // ễ
    {0x1EC6, "E", ""},    // Ệ
    {0x1EC7, "e", ""},    // ệ
    {0x1EC8, "I", ""},    // Ỉ
    {0x1EC9, "i", ""},    // ỉ
    {0x1ECA, "I", ""},    // Ị
    {0x1ECB, "i", ""},    // ị
    {0x1ECC, "O", ""},    // Ọ
    {0x1ECD, "o", ""},    // ọ
    {0x1ECE, "O", ""},    // Ỏ
    {0x1ECF, "o", ""},    // ỏ
    {0x1ED0, "O", ""},    // Ố
    {0x1ED1, "o", ""},    // ố
    {0x1ED2, "O", ""},    // Ồ
    {0x1ED3, "o", ""},    // ồ
    {0x1ED4, "O", ""},    // Ổ
    {0x1ED5, "o", ""},    // ổ
    {0x1ED6, "O", ""},    // Ỗ
    {0x1ED7, "o", ""},    // ỗ
    {0x1ED8, "O", ""},    // Ộ
    {0x1ED9, "o", ""},    // ộ
    {0x1EDA, "O", ""},    // Ớ
    {0x1EDB, "o", ""},    // ớ
    {0x1EDC, "O", ""},    // Ờ
    {0x1EDD, "o", ""},    // ờ
    {0x1EDE, "O", ""},    // Ở
    {0x1EDF, "o", ""},    // ở
    {0x1EE0, "O", ""},    // Ỡ
    {0x1EE1, "o", ""},    // ỡ
    {0x1EE2, "O", ""},    // Ợ
    {0x1EE3, "o", ""},    // ợ
    {0x1EE4, "U", ""},    // Ụ
    {0x1EE5, "u", ""},    // ụ
    {0x1EE6, "U", ""},    // Ủ
    {0x1EE7, "u", ""},    // ủ
    {0x1EE8, "U", ""},    // Ứ
    {0x1EE9, "u", ""},    // ứ
    {0x1EEA, "U", ""},    // Ừ
    {0x1EEB, "u", ""},    // ừ
    {0x1EEC, "U", ""},    // Ử
    {0x1EED, "u", ""},    // ử
    {0x1EEE, "U", ""},    // Ữ
    {0x1EEF, "u", ""},    // ữ
    {0x1EF0, "U", ""},    // Ự
    {0x1EF1, "u", ""},    // ự
    {0x1EF2, "Y", ""},    // Ỳ
    {0x1EF3, "y", ""},    // ỳ
    {0x1EF4, "Y", ""},    // Ỵ
    {0x1EF5, "y", ""},    // ỵ
    {0x1EF6, "Y", ""},    // Ỷ
    {0x1EF7, "y", ""},    // ỷ
    {0x1EF8, "Y", ""},    // Ỹ
    {0x1EF9, "y", ""},    // ỹ
};

// Cyrillic letters of Russian, Belarusian, Ukrainian, Serbian and
// Macedonian names (lowercase). The common scheme: ж zh, х kh, ц ts, ч ch,
// ш sh, щ shch, ю yu, я ya, й y, ы y, ь and ъ nothing, ё and э e, ў w.
// Ukrainian: г h, и y, і i, ї yi, є ye, ґ g. The variants are the spellings
// FIDE's list also holds: Karjakin (я ja), Vitiugov (ю iu), Grischuk
// (щ sch), Andrei (й i), Yevseev (е ye where a syllable starts), Artemiev
// (ь i), Moiseenko (є e). Serbian and Macedonian: their Latin alphabets
// with the diacritics dropped, as FIDE writes those players (Perunovic,
// Ivanisevic, Indjic, Pancevski): ж z, х h, ц c, ч c, ш s, ћ c, ђ dj,
// џ dz, ј j, љ lj, њ nj, ѓ gj, ќ kj, ѕ dz. The letters only Serbian and
// Macedonian have come last; a name holding one of them takes that scheme,
// so their other columns merely repeat it. Letters those alphabets lack
// keep their common form there.
const cyrillic_form CYRILLIC[] = {
    {U'а', "a", "a", "a", ""},
    {U'б', "b", "b", "b", ""},
    {U'в', "v", "v", "v", ""},
    {U'г', "g", "h", "g", ""},
    {U'д', "d", "d", "d", ""},
    {U'е', "e", "e", "e", "^ye"},
    {U'ж', "zh", "zh", "z", ""},
    {U'з', "z", "z", "z", ""},
    {U'и', "i", "y", "i", ""},
    {U'й', "y", "y", "y", "i"},
    {U'к', "k", "k", "k", ""},
    {U'л', "l", "l", "l", ""},
    {U'м', "m", "m", "m", ""},
    {U'н', "n", "n", "n", ""},
    {U'о', "o", "o", "o", ""},
    {U'п', "p", "p", "p", ""},
    {U'р', "r", "r", "r", ""},
    {U'с', "s", "s", "s", ""},
    {U'т', "t", "t", "t", ""},
    {U'у', "u", "u", "u", ""},
    {U'ф', "f", "f", "f", ""},
    {U'х', "kh", "kh", "h", "h"},
    {U'ц', "ts", "ts", "c", ""},
    {U'ч', "ch", "ch", "c", ""},
    {U'ш', "sh", "sh", "s", ""},
    {U'щ', "shch", "shch", "shch", "sch"},
    {U'ъ', "", "", "", ""},
    {U'ы', "y", "y", "y", ""},
    {U'ь', "", "", "", "i"},
    {U'э', "e", "e", "e", ""},
    {U'ю', "yu", "yu", "yu", "iu ju"},
    {U'я', "ya", "ya", "ya", "ia ja"},
    {U'ё', "e", "e", "e", "yo io"},
    {U'є', "ye", "ye", "ye", "ie e"},
    {U'і', "i", "i", "i", ""},
    {U'ї', "yi", "yi", "yi", "i"},
    {U'ў', "w", "w", "w", "u"},
    {U'ґ', "g", "g", "g", ""},
    {U'ђ', "dj", "dj", "dj", ""},
    {U'ј', "j", "j", "j", ""},
    {U'љ', "lj", "lj", "lj", ""},
    {U'њ', "nj", "nj", "nj", ""},
    {U'ћ', "c", "c", "c", ""},
    {U'џ', "dz", "dz", "dz", ""},
    {U'ѓ', "gj", "gj", "gj", ""},
    {U'ѕ', "dz", "dz", "dz", ""},
    {U'ќ', "kj", "kj", "kj", ""},
};

// Letters romanised together. ий, ый at a word's end: Dmitry, Yuriy,
// Vasilii, Tomashevsky; кс: Alexander beside Aleksandr; ия: Maria beside
// Mariya; дж: Jumabayev, Radjabov beside Dzhumabayev; ндр at a word's end: Alexander
// beside Aleksandr.
const char32_t IY[] = U"ий";
const char32_t YY[] = U"ый";
const char32_t KS[] = U"кс";
const char32_t IYA[] = U"ия";
const char32_t DZH[] = U"дж";
const char32_t NDR[] = U"ндр";
const cyrillic_sequence SEQUENCES[] = {
    {IY, true, "iy", "yy", "y ii ij i yi"},
    {YY, true, "yy", "", "y iy"},
    {KS, false, "ks", "", "x"},
    {IYA, false, "iya", "yya", "ia"},
    {DZH, false, "dzh", "", "j dj"},
    {NDR, true, "ndr", "", "nder"},
};

}  // namespace

std::span<const latin_form> latin_forms() {
  return LATIN;
}

std::span<const cyrillic_form> cyrillic_forms() {
  return CYRILLIC;
}

std::span<const cyrillic_sequence> cyrillic_sequences() {
  return SEQUENCES;
}

const latin_form* find_latin_form(char32_t c) {
  auto at = std::lower_bound(std::begin(LATIN), std::end(LATIN), c,
                             [](const latin_form& row, char32_t x) { return row.letter < x; });
  return at != std::end(LATIN) && at->letter == c ? at : nullptr;
}

char32_t lower_cyrillic(char32_t c) {
  if (c >= 0x0410 && c <= 0x042F) return c + 0x20;  // А-Я
  if (c >= 0x0400 && c <= 0x040F) return c + 0x50;  // Ѐ-Џ: Ё, Є, І, Ї, Ў, Ђ, Ј, ...
  if (c == 0x0490) return 0x0491;                   // Ґ
  if (c >= 0x0430 && c <= 0x045F) return c;         // а-я, ѐ-џ
  if (c == 0x0491) return c;
  return 0;
}

const cyrillic_form* find_cyrillic_form(char32_t c) {
  for (const cyrillic_form& row : CYRILLIC)
    if (row.letter == c) return &row;
  return nullptr;
}
