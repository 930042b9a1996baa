#pragma once
// UTF-8 at the edges of the engine: the CLI's arguments and output, the builder's
// USFM input. Code page 866 (the text) and 1251 (names and the user interface)
// to and from Unicode, with the code pages' full tables.
#include <cstddef>
#include <string>
#include <string_view>

namespace zelmar {

// Appends the UTF-8 form of a code point.
void AppendUtf8(char32_t codePoint, std::string* out);
// Reads the code point at *pos and moves *pos past it; false (and *pos unchanged)
// on a malformed or overlong sequence.
bool NextUtf8(std::string_view text, std::size_t* pos, char32_t* codePoint);

// The byte of a code point in the code page, or -1 when the page lacks it.
int UnicodeToCp866(char32_t codePoint);
int UnicodeToCp1251(char32_t codePoint);
char32_t Cp866ToUnicode(unsigned char byte);
char32_t Cp1251ToUnicode(unsigned char byte);

std::string Cp866ToUtf8(std::string_view text);
std::string Cp1251ToUtf8(std::string_view text);
void AppendCp1251AsUtf8(std::string_view text, std::string* out);

// Converts a UTF-8 text; false at malformed UTF-8 or the first character the code
// page lacks, with its byte offset in *failedAt when given.
bool Utf8ToCp866(std::string_view text, std::string* out, std::size_t* failedAt = nullptr);
bool Utf8ToCp1251(std::string_view text, std::string* out, std::size_t* failedAt = nullptr);

}  // namespace zelmar
