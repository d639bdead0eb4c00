// The record's quoting of host paths: the form of each kind of byte, that a
// shell reads every form back as the same bytes, and that no form carries a
// byte a terminal would act on.

#include "platform/shell_quote.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/terminal_bytes.h"

namespace kolv {
namespace {

// The bytes of a path and the exact shell text expected for them. Backslashes in the shell text
// are doubled for C++.
struct QuoteCase {
  const char* name;
  std::string bytes;
  std::string quoted;
};

// Prints the name only, so that control bytes of a row do not reach the test's output.
void PrintTo(const QuoteCase& c, std::ostream* out) { *out << c.name; }

// Printable runs go in '...', other bytes and the single quote in $'...', and touching pieces join
// into one shell word: it's becomes 'it', $'\'' and 's'. Valid UTF-8 stays as it is; malformed
// bytes and C1 controls become three-digit octal, byte by byte. Literals such as "\xff" "7" are
// split because a C++ hex escape would take the 7 as another digit.
const QuoteCase QuoteCases[] = {
    {"plain", "/tmp/a.bak", "'/tmp/a.bak'"},
    {"empty", "", "''"},
    {"blanks", "/tmp/MEETING  notes.bak", "'/tmp/MEETING  notes.bak'"},
    {"backslash_dollar_backquote", "a\\$b`c\"d", "'a\\$b`c\"d'"},
    {"single_quote", "it's", "'it'$'\\'''s'"},
    {"quotes_only", "''", "$'\\'\\''"},
    {"newline", "line\nbreak", "'line'$'\\n''break'"},
    {"named_controls", "\a\b\t\n\v\f\r", "$'\\a\\b\\t\\n\\v\\f\\r'"},
    {"other_controls", "\x01\x1b[2J\x7f", "$'\\001\\033''[2J'$'\\177'"},
    {"quote_next_to_control", "a'\nb", "'a'$'\\'\\n''b'"},
    {"invalid_byte", "na\xffve", "'na'$'\\377''ve'"},
    {"octal_then_digit", "\xff" "7", "$'\\377''7'"},
    {"lone_continuation", "\x80", "$'\\200'"},
    {"cut_sequence_at_end", "a\xc3", "'a'$'\\303'"},
    {"cut_sequence_then_ascii", "bad\xc3(utf", "'bad'$'\\303''(utf'"},
    {"overlong", "\xc0\xaf", "$'\\300\\257'"},
    {"overlong_three_bytes", "\xe0\x80\xaf", "$'\\340\\200\\257'"},
    {"surrogate", "\xed\xa0\x80", "$'\\355\\240\\200'"},
    {"beyond_unicode", "\xf4\x90\x80\x80", "$'\\364\\220\\200\\200'"},
    {"c1_control", "\xc2\x9b" "31m", "$'\\302\\233''31m'"},
    {"no_break_space", "a\xc2\xa0" "b", "'a\xc2\xa0" "b'"},
    {"utf8_letters", "caf\xc3\xa9 \xce\xb1\xcf\x89", "'caf\xc3\xa9 \xce\xb1\xcf\x89'"},
    {"utf8_four_bytes", "\xf0\x9f\x98\x80.bak", "'\xf0\x9f\x98\x80.bak'"},
};

class ShellQuoting : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(ShellQuoting, WritesEachKindOfByteInItsForm) {
  EXPECT_EQ(ShellQuoted(GetParam().bytes), GetParam().quoted);
}

// Checks the quoted text, not the raw name; an empty answer means no problem was found.
TEST_P(ShellQuoting, NeverCarriesAByteATerminalActsOn) {
  EXPECT_EQ(TerminalBytesProblem(ShellQuoted(GetParam().bytes)), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ShellQuoting, ::testing::ValuesIn(QuoteCases),
                         [](const ::testing::TestParamInfo<QuoteCase>& info) {
                           return std::string(info.param.name);
                         });

// A sequence cut at the end of the text is escaped byte by byte, whatever
// lies in memory after the text: here the rest of the character itself, as
// in a path cut short inside a longer buffer.
TEST(ShellQuotingEnds, ASequenceCutAtTheEndIsNeverReadPast) {
  const std::string whole = "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
  EXPECT_EQ(ShellQuoted(std::string_view(whole.data(), 1)), "$'\\303'");
  EXPECT_EQ(ShellQuoted(std::string_view(whole.data() + 2, 2)), "$'\\342\\202'");
  EXPECT_EQ(ShellQuoted(std::string_view(whole.data() + 5, 3)), "$'\\360\\237\\230'");
  EXPECT_EQ(ShellQuoted(std::string_view(whole.data(), 3)), "'\xc3\xa9'$'\\342'");
}

// What bash prints for `printf '%s\0' WORDS`: each word as the shell reads it.
std::string BashPrintsBack(const std::string& words) {
  int ends[2];
  if (pipe(ends) != 0) return "pipe failed";
  // printf ends each word with NUL, the one byte that no word can contain, so blanks and newlines
  // inside a name cannot be taken for its end.
  const std::string script = "printf '%s\\0' " + words;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(ends[1], STDOUT_FILENO);
    close(ends[0]);
    close(ends[1]);
    execl("/bin/bash", "bash", "-c", script.c_str(), static_cast<char*>(nullptr));
    // _exit skips the exit handlers and stdio buffers copied from the parent, which would
    // otherwise run or be written twice.
    _exit(127);
  }
  // The parent's write end must be closed before reading, or read would never report the end of
  // the output.
  close(ends[1]);
  std::string out;
  char buffer[4096];
  // Reads to the end before waiting for the child: bash would block on a full pipe if the parent
  // waited first.
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  close(ends[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "bash failed";
  return out;
}

// The hostile names: the table's and every byte alone and between letters.
std::vector<std::string> HostileNames() {
  std::vector<std::string> names;
  for (const QuoteCase& c : QuoteCases)
    if (!c.bytes.empty()) names.push_back(c.bytes);
  for (int byte = 1; byte < 256; ++byte) {
    names.push_back(std::string(1, static_cast<char>(byte)));
    names.push_back(std::string{'x', static_cast<char>(byte), '7', 'y'});
  }
  return names;
}

TEST(ShellQuotingRoundTrip, BashReadsEveryHostileNameBackAsItsBytes) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "bash is not installed";
  std::string words;
  std::string expected;
  for (const std::string& name : HostileNames()) {
    words += ShellQuoted(name) + " ";
    expected += name + '\0';
  }
  const std::string printed = BashPrintsBack(words);
  // Stops here on a wrong size, since substr throws when its start lies past the end. A message
  // such as "bash failed" also ends up here and is printed.
  ASSERT_EQ(printed.size(), expected.size()) << printed;
  // Name by name, so that a failure shows which one.
  std::size_t at = 0;
  for (const std::string& name : HostileNames()) {
    EXPECT_EQ(printed.substr(at, name.size()), name) << ShellQuoted(name);
    // The extra 1 steps over the NUL that ends the word.
    at += name.size() + 1;
  }
}

}  // namespace
}  // namespace kolv
