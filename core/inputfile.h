#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

// The JSON files people edit and the program reads back (a session, a practice, a comparison):
// read with the refusals and the places the desktop has always given, and written as it has
// always written them, byte for byte.
namespace core {

using Json = nlohmann::json;

// What stopped the reading of a JSON text; the values are those of the desktop's parser.
enum class JsonFault {
    None,
    UnterminatedObject,
    MissingNameSeparator,
    UnterminatedArray,
    MissingValueSeparator,
    IllegalValue,
    TerminationByNumber,
    IllegalNumber,
    IllegalEscapeSequence,
    IllegalUtf8String,
    UnterminatedString,
    MissingObject,
    DeepNesting,
    DocumentTooLarge,
    GarbageAtEnd,
};

struct JsonError {
    JsonFault fault = JsonFault::None;
    size_t offset = 0; // one past the first byte that could not be taken
};

// Reads a JSON document: an object or a list at the top, after an optional UTF-8 byte-order
// mark. A number without a fraction that fits 64 bits, or a whole number written otherwise
// ("1.0", "1e3"), is an integer; any other a double. A key written twice keeps its last value.
// A text keeps "\ud800" and the like as the three bytes of that code (as a UTF-16 text would
// hold it), and writeJson() writes it back so. On a fault *value is left as it was.
bool readJson(const std::string& bytes, Json* value, JsonError* error);

// A document as the files are written: indented by four blanks, keys in order, the numbers
// as short as they read back exactly (every digit of an integer and of a whole double up to
// 2^53, "1e+16" for a larger one; a number that is not finite as null), every character outside
// ASCII as UTF-8, a line end after the last brace.
std::string writeJson(const Json& value);

// Where the parser found the fault, in Spanish, with the line and column (from 1, in
// characters): "un objeto sin cerrar: falta una «}» o una coma, en la línea 3, columna 3".
std::string jsonSyntaxProblem(const std::string& bytes, const JsonError& error);
// A whole sentence when the bytes are not UTF-8 (a file saved as Latin-1 or Windows-1252, as
// many editors do): where the first such byte is, and how to save the file; empty for UTF-8.
std::string utf8Problem(const std::string& bytes);
// A whole sentence naming the first key written twice in one object of a JSON text the parser
// accepted, and where it is ("«condiciones»"); empty when there is none. The parser keeps one of
// the two values without a word, which would hide a mistake.
std::string duplicatedJsonKey(const std::string& bytes);

// A number written as JSON writes one ("-1.5e3"), whatever the process's C locale (a window
// program runs under the user's); ±inf beyond a double's range, 0 for no number.
double readDouble(const std::string& number);

// The number of characters (Unicode code points) of a UTF-8 text.
size_t characterCount(const std::string& text);

// A character as UTF-8 at the end of `out`; a surrogate as the three bytes of its code, as a
// text read from "\\ud800" holds it.
void appendUtf8(std::string& out, char32_t c);
// The character that starts at `at` of a text written by appendUtf8 into *c, and its length in
// bytes; 0 for a byte that starts none.
size_t characterAt(const std::string& text, size_t at, char32_t* c);

} // namespace core
