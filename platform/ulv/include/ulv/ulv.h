// Validation library: Polish national identifiers, e-mail addresses and
// regular expressions. Values are 8-bit text in Windows-1250.
//
// Every check returns 0 when the value is valid and one of the codes below
// when it is not; ulv_errstr gives the code's text.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

enum {
    ULV_OK = 0,
    ULV_ERR_ARG = 1,         // no value or expression given
    ULV_ERR_LENGTH = 2,      // wrong number of characters
    ULV_ERR_DIGIT = 3,       // a character other than a digit
    ULV_ERR_CHECKSUM = 4,    // wrong check digit
    ULV_ERR_DATE = 5,        // the PESEL number's date of birth does not exist
    ULV_ERR_EMAIL = 6,       // not an e-mail address
    ULV_ERR_REGEX = 7,       // the regular expression is invalid
    ULV_ERR_NO_MATCH = 8,    // the value does not match the expression
    ULV_ERR_MATCH_LIMIT = 9, // matching the expression took too many steps
    ULV_ERR_MEMORY = 10,     // out of memory
};

enum { ULV_LANG_EN = 1, ULV_LANG_PL = 2 };

// PESEL: 11 digits, a valid check digit, then an existing date of birth
// (months 81-92 for 1800-1899, 01-12 for 1900-1999, 21-32 for 2000-2099,
// 41-52 for 2100-2199, 61-72 for 2200-2299).
int ulv_verify_pesel(const char* value);
// NIP: 10 digits with a valid check digit (no separators).
int ulv_verify_nip(const char* value);
// REGON: 9 digits with a valid check digit, or 14 digits with a valid check
// digit whose first 9 digits are a valid REGON themselves.
int ulv_verify_regon(const char* value);
// E-mail address local@domain, ASCII only, at most 254 characters. The local
// part is 1 to 64 characters of dot-separated non-empty atoms of letters,
// digits and !#$%&'*+/=?^_`{|}~-. The domain has at least two dot-separated
// labels of 1 to 63 letters, digits and hyphens, none beginning or ending
// with a hyphen, and the last label is not all digits. Quoted local parts,
// comments and address literals are refused.
int ulv_verify_email(const char* value);
// Perl-compatible regular expression (PCRE2) that must match the whole value.
// Expression and value are read as Windows-1250 text and matched as Unicode
// characters: "." is one character, \w and \d take Polish letters and other
// scripts' digits. A bad expression gives ULV_ERR_REGEX; an expression that
// backtracks without end gives ULV_ERR_MATCH_LIMIT.
int ulv_verify_regex(const char* expression, const char* value);

// Text of a code in the language last chosen (UTF-8, never null, valid for
// the life of the process).
const char* ulv_errstr(int code);
// 1 English, 2 Polish; any other value is ignored.
void ulv_set_lang(int lang);

#ifdef __cplusplus
}
#endif
