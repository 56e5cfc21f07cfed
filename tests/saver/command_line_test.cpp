/*
 * Tests how the saver turns its command line into a run mode, a parent window id and a victim
 * path. It also covers the rules for window-id numbers, rebuilding text from argv with quoting,
 * splitting text by Windows rules, and starting a process without a shell. Several tests chain
 * these steps: quote an argument, split the command, rebuild argv into text, store it with
 * SetCommandLine and parse it. Each step must keep a path with blanks, quotes or backslashes
 * whole. The tests always store the text before each ParseCommandLine, because the parser reads
 * what SetCommandLine stored.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

#include "platform/command_line.h"
#include "saver/command_line_parser.h"

namespace {

// One table row: the text given to SetCommandLine and the mode, parent window id and victim path
// the parser must report; an empty victim stands for no path read.
struct ParseCase {
  const char* text;
  RunMode mode;
  int32_t parent;
  const char* victim;
};

class CommandLineTable : public testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineTable, SelectsModeParentAndVictim) {
  const ParseCase& c = GetParam();
  Application::SetCommandLine(c.text);
  CommandLineParser parser;
  Application::ParseCommandLine(parser);
  EXPECT_EQ(parser.GetMode(), c.mode) << c.text;
  EXPECT_EQ(parser.GetParentWindow(), c.parent) << c.text;
  EXPECT_EQ(parser.GetVictimPath(), c.victim) << c.text;
}

// The rows pin the rules. Switches match either case and either prefix, except that only lowercase
// /uninstall is recognised. '/s /c' and '/c:5 /s' end in the mode of the last switch, yet '/p /s'
// stays preview. /kill takes a path only inside quotes and keeps the rest of an unterminated
// quote. The '-window-id' number becomes 0 when junk trails it, and 0xffffffff reads as -1 in the
// signed parent.
INSTANTIATE_TEST_SUITE_P(
    Rules, CommandLineTable,
    testing::Values(
        ParseCase{"", SettingsMode, 0, ""},
        ParseCase{"/s", SaverMode, 0, ""}, ParseCase{"-s", SaverMode, 0, ""},
        ParseCase{"/S", SaverMode, 0, ""}, ParseCase{"-S", SaverMode, 0, ""},
        ParseCase{"s", SettingsMode, 0, ""},
        ParseCase{"/p 1234", PreviewMode, 1234, ""}, ParseCase{"/P -7x", PreviewMode, -7, ""},
        ParseCase{"/p", PreviewMode, 0, ""}, ParseCase{"/p /s", PreviewMode, 0, ""},
        ParseCase{"/c:1234", SettingsMode, 1234, ""}, ParseCase{"/c", SettingsMode, 0, ""},
        ParseCase{"/config", SettingsMode, 0, ""}, ParseCase{"/C1234", SettingsMode, 234, ""},
        ParseCase{"/s /c", SettingsMode, 0, ""}, ParseCase{"/c:5 /s", SaverMode, 5, ""},
        ParseCase{"/uninstall", UninstallMode, 0, ""},
        ParseCase{"/Uninstall", SettingsMode, 0, ""}, ParseCase{"/UNINSTALL", SettingsMode, 0, ""},
        ParseCase{"/kill \"/opt/my saver/pluvo-screen-saver\"", KillMode, 0,
                  "/opt/my saver/pluvo-screen-saver"},
        ParseCase{"/kill   \"a  b\" /s", SaverMode, 0, "a  b"},
        ParseCase{"/kill path", KillMode, 0, ""}, ParseCase{"/kill", KillMode, 0, ""},
        ParseCase{"/kill \"unterminated path", KillMode, 0, "unterminated path"},
        ParseCase{"/no-tests /kill \"/tmp/x y\"", KillMode, 0, "/tmp/x y"},
        ParseCase{"-window-id 0x1a00007", PreviewMode, 0x1a00007, ""},
        ParseCase{"-window-id 0755", PreviewMode, 755, ""},
        ParseCase{"-window-id 0xffffffff", PreviewMode, -1, ""},
        ParseCase{"-window-id 0x1a00007junk", PreviewMode, 0, ""},
        ParseCase{"\t/s\n", SaverMode, 0, ""}));

// ParseWindowId accepts only a whole unsigned 32-bit number. Hex follows a 0x or 0X prefix;
// otherwise the number is decimal even with a leading zero, so 0755 gives 755. Signs, blanks,
// trailing letters, a bare 0x and anything past 0xffffffff give nullopt.
TEST(CommandLine, WindowIdsAreHexadecimalAfter0xAndDecimalOtherwise) {
  struct Case {
    const char* text;
    std::optional<uint32_t> id;
  };
  const Case cases[] = {
      {"0x1a00007", 0x1a00007}, {"0X1A00007", 0x1a00007}, {"0755", 755}, {"0", 0},
      {"4294967295", 0xffffffffu}, {"0xffffffff", 0xffffffffu},
      {"4294967296", std::nullopt}, {"0x100000000", std::nullopt},  // more than 32 bits
      {"", std::nullopt}, {"0x", std::nullopt}, {"-1", std::nullopt}, {"+1", std::nullopt},
      {" 1", std::nullopt}, {"1 ", std::nullopt}, {"12abc", std::nullopt}, {"0x1g", std::nullopt},
      {"0x-1", std::nullopt}, {"0x0x1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseWindowId(c.text), c.id) << '"' << c.text << '"';
}

// The table shows that '/kill path' without quotes yields no victim, so the rebuilt text must wrap
// the argument holding a blank in quotes for the path to come back whole.
TEST(CommandLine, KillPathWithBlanksSurvivesTheRebuiltArgv) {
  const char* argv[] = {"pluvo-screen-saver", "/no-tests", "/kill", "/home/a b/pluvo-screen-saver"};
  const std::string text = Application::BuildCommandLine(4, argv);
  EXPECT_EQ(text, "/no-tests /kill \"/home/a b/pluvo-screen-saver\"");
  Application::SetCommandLine(text);
  CommandLineParser parser;
  Application::ParseCommandLine(parser);
  EXPECT_EQ(parser.GetMode(), KillMode);
  EXPECT_EQ(parser.GetVictimPath(), "/home/a b/pluvo-screen-saver");
}

TEST(CommandLine, RebuildQuotesEmptyAndBlankArguments) {
  const char* argv[] = {"prog", "/s", "", "a\tb", "plain"};
  // argv[0] is never copied, so with only argv[0] the text is empty; empty arguments and those
  // holding a tab or blank get quotes, plain ones do not.
  EXPECT_EQ(Application::BuildCommandLine(5, argv), "/s \"\" \"a\tb\" plain");
  EXPECT_EQ(Application::BuildCommandLine(1, argv), "");
}

// Quote marks inside a word join its parts, so a"b c"d becomes the single word ab cd. Two
// backslashes not followed by a quote stay two, and one backslash before a quote yields a literal
// quote. Two backslashes before a closing quote become one while the quote still closes. A doubled
// quote inside quotes gives one quote.
TEST(CommandLine, SplitsByTheWindowsRules) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"", {}},
      {"  a  b\tc ", {"a", "b", "c"}},
      {"\"/opt/a b/prog\" /no-tests /kill \"/x y/z\"", {"/opt/a b/prog", "/no-tests", "/kill", "/x y/z"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\"", {""}},
      {"a\\\\b", {"a\\\\b"}},
      {"a\\\"b", {"a\"b"}},
      {"\"a\\\\\" b", {"a\\", "b"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
  };
  for (const Case& c : cases) EXPECT_EQ(Platform::SplitCommandText(c.text), c.words) << c.text;
}

TEST(CommandLine, StartProcessRunsWithoutAShell) {
  // The marker name holds '; touch gotcha': a shell would split the command there, so finding the
  // file under its full name shows touch got the quoted text as one argument.
  const std::string marker = testing::TempDir() + "pluvo start marker; touch gotcha";
  std::remove(marker.c_str());
  const auto child = Platform::StartProcess("touch \"" + marker + "\"");
  ASSERT_TRUE(child.has_value());
  int status = 0;
  // Reaping the child both yields its exit status and waits until touch has finished before the
  // file is looked for.
  ASSERT_EQ(waitpid(*child, &status, 0), *child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  FILE* made = std::fopen(marker.c_str(), "r");
  EXPECT_NE(made, nullptr) << "the quoted path with ';' must reach touch as one argument";
  if (made) std::fclose(made);
  std::remove(marker.c_str());
  // Empty text and a program that does not exist must both give no child id.
  EXPECT_FALSE(Platform::StartProcess("").has_value());
  EXPECT_FALSE(Platform::StartProcess("/nonexistent/program").has_value());
}

}  // namespace

namespace {

// The removal copy is started with a command text; what its parser reads must be the path.
TEST(CommandLine, EveryVictimPathArrivesWholeThroughTheStartedCommandText) {
  // Blanks, embedded quotes, backslashes before a quote and a trailing backslash are the cases
  // where quoting and Windows splitting interact.
  const char* victims[] = {
      "/usr/local/bin/pluvo-screen-saver",
      "/home/a b/.local/bin/pluvo-screen-saver",
      "/tmp/say \"hi\"/pluvo-screen-saver",
      "/tmp/back\\slash\\\"quote/pluvo-screen-saver",
      "/tmp/trailing\\",
  };
  for (const std::string victim : victims) {
    // The command is split, rebuilt from argv and parsed, as a started removal copy would see it;
    // four words must come back, the last being the exact path.
    const std::string command = Platform::QuoteCommandArgument("/tmp/pss_uninst.tmp") + " /no-tests /kill " +
                                Platform::QuoteCommandArgument(victim);
    std::vector<std::string> words = Platform::SplitCommandText(command);
    ASSERT_EQ(words.size(), 4u) << command;
    EXPECT_EQ(words[3], victim);
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    Application::SetCommandLine(Application::BuildCommandLine(int(argv.size()), argv.data()));
    CommandLineParser parser;
    Application::ParseCommandLine(parser);
    EXPECT_EQ(parser.GetMode(), KillMode) << Application::GetCommandLine();
    EXPECT_EQ(parser.GetVictimPath(), victim) << Application::GetCommandLine();
  }
  // A path without quotes or backslashes is only wrapped in quotes.
  EXPECT_EQ(Platform::QuoteCommandArgument("/usr/local/bin/pluvo-screen-saver"),
            "\"/usr/local/bin/pluvo-screen-saver\"");
  EXPECT_EQ(Platform::QuoteCommandArgument("/a b/c"), "\"/a b/c\"");
  // An embedded quote gets a backslash before it inside the surrounding quotes.
  EXPECT_EQ(Platform::QuoteCommandArgument("a\"b"), "\"a\\\"b\"");
}

}  // namespace
