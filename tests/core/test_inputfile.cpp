// The JSON files people edit: where a fault is said to be, the bytes that are not UTF-8, a key
// written twice, and the numbers and texts as they are written back.
#include "core/inputfile.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Checks what is told about a JSON text that cannot be used, and how a good one is written back.
// Syntax faults go through this helper: readJson fills in the error, and jsonSyntaxProblem turns
// it, with the same text, into a message with line and column; an empty string means the text was
// read. Bytes that are not UTF-8 and repeated keys have checks of their own, which work on the raw
// text and also answer with an empty string when there is nothing to say.
std::string problemOf(const std::string& text) {
    core::Json value;
    core::JsonError error;
    if (core::readJson(text, &value, &error))
        return "";
    return core::jsonSyntaxProblem(text, error);
}

TEST(JsonFiles, whereTheFaultIs) {
    const struct {
        const char* why;
        std::string text;
        std::string problem;
    } cases[] = {
        {"an object left open", "{\n  \"a\": 1,\n  \"b\": 2\n",
         "un objeto sin cerrar: falta una «}» o una coma, en la línea 3, columna 9"},
        {"a missing colon", "{\"a\" 1}",
         "falta «:» tras el nombre de una clave, en la línea 1, columna 6"},
        {"a list left open", "[1, 2",
         "el texto acaba en un número, sin cerrar lo que estaba abierto, en la línea 1, columna 5"},
        {"two values without a comma", "[1 2]",
         "falta una coma entre dos valores, en la línea 1, columna 4"},
        {"a word without quotes", "{\"a\": nada}",
         "un valor que no es de JSON (los textos van entre comillas dobles), en la línea 1, "
         "columna 8"},
        {"a decimal comma", "{\"a\": 1,5}",
         "un objeto sin cerrar: falta una «}» o una coma, en la línea 1, columna 9"},
        {"a letter where a value goes", "{\"a\": x}",
         "un número mal escrito (en JSON, con punto decimal), en la línea 1, columna 6"},
        {"a number beyond a double", "[1e400]",
         "un número mal escrito (en JSON, con punto decimal), en la línea 1, columna 6"},
        {"a bad escape", "[\"\\u12x4\"]",
         "una secuencia de escape no válida (tras «\\»), en la línea 1, columna 6"},
        {"a text left open", "[\"abc",
         "un texto sin cerrar: falta la comilla del final, en la línea 1, columna 6"},
        {"a comma before the brace", "{\"a\": 1,}",
         "se esperaba un objeto («{»), en la línea 1, columna 9"},
        {"something after the end", "{}\n{}",
         "hay algo más tras el final del documento, en la línea 1, columna 3"},
        {"columns count characters, not bytes", "{\"ñandú\": x}",
         "un número mal escrito (en JSON, con punto decimal), en la línea 1, columna 10"},
        {"a byte-order mark is no character", "\xEF\xBB\xBF{\"a\" 1}",
         "falta «:» tras el nombre de una clave, en la línea 1, columna 6"},
        {"nothing at all", "",
         "un valor que no es de JSON (los textos van entre comillas dobles), en la línea 1, "
         "columna 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(problemOf(c.text), c.problem) << c.why;
    // 1025 open lists are more than the reader allows. Only the first 38 characters, the length of
    // the expected text, are compared, which leaves out the position.
    EXPECT_EQ(problemOf(std::string(1025, '[') + std::string(1025, ']')).substr(0, 38),
              "demasiados niveles de objetos y listas");
    EXPECT_EQ(problemOf("\xEF\xBB\xBF{\"a\": [1, 2.5, \"x\", true, null, {}]}"), "");
}

TEST(JsonFiles, bytesThatAreNotUtf8) {
    EXPECT_EQ(core::utf8Problem("{\"a\": \"ñ\"}"), "");
    EXPECT_EQ(core::utf8Problem("{\n\"t\": \"Pr\xE1\x63tica\"}"),
              "no está guardado como texto UTF-8: el byte 0xE1 (en Latin-1, «á»), en la línea 2, "
              "columna 9, no es de UTF-8. Ábralo con un editor de textos y guárdelo con la "
              "codificación UTF-8.");
    EXPECT_EQ(core::utf8Problem("ab\x81"),
              "no está guardado como texto UTF-8: el byte 0x81, en la línea 1, columna 3, no es de "
              "UTF-8. Ábralo con un editor de textos y guárdelo con la codificación UTF-8.")
        << "a byte that prints nothing in Latin-1";
    // These three bytes would decode to U+D800, half of a surrogate pair; the two below are a long
    // way of writing «/», which has a one-byte form.
    EXPECT_NE(core::utf8Problem("\xED\xA0\x80"), "") << "a surrogate is no UTF-8";
    EXPECT_NE(core::utf8Problem("\xC0\xAF"), "") << "nor an overlong form";
}

TEST(JsonFiles, keysWrittenTwice) {
    // The same name in an outer and an inner object is no repetition; keys are compared within one
    // object.
    EXPECT_EQ(core::duplicatedJsonKey("{\"a\": 1, \"b\": {\"a\": 2}}"), "");
    EXPECT_EQ(core::duplicatedJsonKey("{\"a\": 1, \"a\": 2}"),
              "la clave «a» está escrita dos veces; cada clave va una vez.");
    EXPECT_EQ(core::duplicatedJsonKey("{\"x\": [{\"c\": {\"k\": 1, \"\\u006b\": 2}}]}"),
              "la clave «k» está escrita dos veces en «x.c»; cada clave va una vez.")
        << "escapes read as the parser reads them; a list adds no name";
    EXPECT_EQ(core::duplicatedJsonKey("[{\"a\": \"a\", \"b\": \"a\"}]"), "") << "a value is no key";
    core::Json value;
    // The parser takes a repeated key without complaint and keeps one value, so the repetition can
    // be found only in the text, not in the value read.
    ASSERT_TRUE(core::readJson("{\"a\": 1, \"a\": 2}", &value, nullptr));
    EXPECT_EQ(value["a"], 2) << "the last value stays";
}

TEST(JsonFiles, numbersAndTextsWrittenBack) {
    core::Json value;
    ASSERT_TRUE(core::readJson("[1.0, 1e3, -0, 12345678901234567890, 0.0001234, 1e-4, 2.5e-7, "
                               "9223372036854775807, \"\\ud800\\u00e9\\/\", \"\\ud83d\\ude00\"]",
                               &value, nullptr));
    // Whole numbers lose their point and exponent: 1.0 is 1 and 1e3 is 1000. The largest signed
    // 64-bit integer keeps all its digits, while 12345678901234567890, beyond it, keeps 17 and
    // ends in zeros. Half a surrogate pair goes back as its escape, since it has no UTF-8 form; a
    // full pair becomes one character of four bytes.
    EXPECT_EQ(core::writeJson(value), "[\n    1,\n    1000,\n    0,\n    12345678901234567000,\n"
                                      "    0.0001234,\n    1e-04,\n    2.5e-07,\n"
                                      "    9223372036854775807,\n    \"\\ud800é/\",\n"
                                      "    \"\xF0\x9F\x98\x80\"\n]\n");
    EXPECT_TRUE(value[0].is_number_integer()) << "a whole number is an integer";
    // These are doubles made in code, not read by readJson. Whole ones are written out up to 1e15
    // and 9007199254740992, but 1e16 takes an exponent. Infinity becomes null, as JSON has no
    // number for it.
    const core::Json doubles = {1e9,
                                1e15,
                                1e16,
                                9007199254740992.0,
                                1e6 + 0.5,
                                -1.5e300,
                                std::numeric_limits<double>::infinity()};
    EXPECT_EQ(core::writeJson(doubles), "[\n    1000000000,\n    1000000000000000,\n    1e+16,\n"
                                        "    9007199254740992,\n    1000000.5,\n    -1.5e+300,\n"
                                        "    null\n]\n");
    // Empty objects and lists still close on a line of their own, at the indent of the line that
    // opens them.
    EXPECT_EQ(core::writeJson(core::Json::object()), "{\n}\n");
    EXPECT_EQ(core::writeJson({{"a", core::Json::array()}}), "{\n    \"a\": [\n    ]\n}\n");
}

} // namespace
