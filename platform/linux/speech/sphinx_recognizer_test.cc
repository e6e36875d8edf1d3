#include "platform/linux/speech/sphinx_recognizer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace zandrel::speech::linux {
namespace {

TEST(UserLanguageTag, FirstSetLocaleVariableWithoutCodesetOrModifier) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    std::string expected;
  };
  // LC_ALL outranks LC_MESSAGES, which outranks LANG: the third row gives fr-CA although the other
  // two name de_DE and en_US. A codeset does not hide the C locale, and a language without a
  // region passes through as it is.
  const Case cases[] = {
      {nullptr, nullptr, "en_US.UTF-8", "en-US"},
      {nullptr, "de_DE@euro", "en_US.UTF-8", "de-DE"},
      {"fr_CA.UTF-8", "de_DE", "en_US", "fr-CA"},
      {"", "", "pt_BR", "pt-BR"},
      {nullptr, nullptr, "C.UTF-8", ""},
      {nullptr, nullptr, "POSIX", ""},
      {nullptr, nullptr, nullptr, ""},
      {nullptr, nullptr, "en", "en"},
  };
  for (const Case& c : cases) EXPECT_EQ(userLanguageTag(c.lcAll, c.lcMessages, c.lang), c.expected) << c.lang;
}

// Runs fn with standard error going to a file; returns what was written there.
template <typename Fn>
std::string standardErrorOf(Fn fn) {
  // Text buffered before the swap must leave through the real standard error, or it would be
  // counted as fn's output.
  std::fflush(stderr);
  std::FILE* capture = std::tmpfile();
  // The swap is made on the descriptor, so output that C libraries write straight to it is caught
  // too; this duplicate is the way back.
  int saved = dup(STDERR_FILENO);
  dup2(fileno(capture), STDERR_FILENO);
  fn();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  // Duplicated descriptors share one file offset, which now stands after the last byte written.
  std::rewind(capture);
  std::string text;
  for (int c; (c = std::fgetc(capture)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(capture);
  return text;
}

TEST(SphinxRecognizers, OnlyInstalledLanguagesHaveRecognizers) {
  SphinxRecognizers recognizers(installedModelRoot());
  EXPECT_EQ(recognizers.forLocale("de-DE"), nullptr);
  // Sharing the language is not enough: British English is not served by the US model.
  EXPECT_EQ(recognizers.forLocale("en-GB"), nullptr);
  std::unique_ptr<Recognizer> english;
  EXPECT_EQ(standardErrorOf([&] { english = recognizers.forLocale("en-US"); }), "");
  ASSERT_NE(english, nullptr);
  EXPECT_TRUE(english->isAvailable());
  EXPECT_TRUE(english->supportsOnDeviceRecognition());
}

TEST(SphinxRecognizers, AnIncompleteModelGivesAnUnavailableRecognizerSilently) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's directories.
  fs::path root = fs::temp_directory_path() / ("zandrel-sphinx-" + std::to_string(getpid()));
  fs::path installed(installedModelRoot());
  fs::create_directories(root / "en-us" / "en-us");
  // Everything but the acoustic model's means.
  for (const char* name : {"mdef", "variances", "transition_matrices", "noisedict", "sendump", "feat.params"}) {
    fs::create_symlink(installed / "en-us" / "en-us" / name, root / "en-us" / "en-us" / name);
  }
  fs::create_symlink(installed / "en-us" / "en-us.lm.bin", root / "en-us" / "en-us.lm.bin");
  fs::create_symlink(installed / "en-us" / "cmudict-en-us.dict", root / "en-us" / "cmudict-en-us.dict");
  SphinxRecognizers recognizers(root.string());
  std::unique_ptr<Recognizer> english;
  EXPECT_EQ(standardErrorOf([&] { english = recognizers.forLocale("en-US"); }), "");
  // A model that is found but does not load still gives a recognizer, only an unavailable one; a
  // root without models, as at the end of this test, gives null.
  ASSERT_NE(english, nullptr);
  EXPECT_FALSE(english->isAvailable());
  // Removes the links themselves and leaves the installed files they point to.
  std::filesystem::remove_all(root);
  EXPECT_EQ(SphinxRecognizers("no-such-model-root").forLocale("en-US"), nullptr);
}

}  // namespace
}  // namespace zandrel::speech::linux
