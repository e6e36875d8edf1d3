/*
 * Runs text recognition through the tool's entry point, with a simulated recognizer and file
 * system. A test registers a picture's bytes together with the lines to be seen in them, calls the
 * tool with JSON arguments, and checks the positions returned and which files are left. Positions
 * follow from normalised boxes with y growing upwards, so expected y values are flipped. Many of
 * the tests also check deletion, because a capture has to go on success and on failure alike.
 */
#include "desk/screen/ocr.h"

#include <gtest/gtest.h>

#include "desk/base/target_error.h"
#include "desk/screen/screen_tools.h"
#include "platform/sim/sim_desktop.h"

namespace zandrel {
namespace {

// A line of text whose words sit in the given boxes, one box per space-separated piece of the text.
TextLine line(std::string text, UnitRect box, std::vector<UnitRect> wordBoxes = {}) {
  TextLine out{std::move(text), box, {}};
  size_t position = 0;
  // Boxes are handed out to the words from left to right. With fewer boxes than words, the
  // remaining words get no piece, which is how a test makes a word that cannot be placed.
  for (const UnitRect& wordBox : wordBoxes) {
    position = out.text.find_first_not_of(' ', position);
    // At the last word find returns npos, which min turns into the end of the text.
    size_t end = std::min(out.text.find(' ', position), out.text.size());
    out.pieces.push_back({position, end, wordBox});
    position = end;
  }
  return out;
}

// A box without size has its middle at its corner, so the arguments are the centre itself.
UnitRect at(double midX, double midY) { return {midX, midY, 0, 0}; }

struct OcrTest : testing::Test {
  sim::SimDesktop desktop;
  sim::SimFiles& files = desktop.files;
  DeskState state;
  const std::string temporary = "/tmp";
  const std::string elsewhere = "/home/me";
  int pictures = 0;

  // Writes a picture file that the recognizer sees as holding these lines.
  std::string picture(const std::string& path, Recognition seen) {
    // The recognizer is told what to see by content, so the counter gives each picture different
    // bytes.
    std::string bytes = "picture " + std::to_string(++pictures);
    files.addFile(path, bytes);
    desktop.recognizer.describe(bytes, std::move(seen));
    return path;
  }
  std::string capture(Recognition seen = {100, 100, {}}) {
    // Uses the number that picture() is about to take, which keeps the names of successive
    // captures apart.
    return picture(temporary + "/zandrel-ocr-" + std::to_string(pictures + 1) + ".png", std::move(seen));
  }

  Json read(const std::string& file, std::optional<double> scale = std::nullopt) {
    Json args = {{"file", file}};
    if (scale) args["scale"] = *scale;
    return ocrTool(state, desktop.platform(), args);
  }
  // Returns the message of a TargetError, or a fixed text when the call succeeds. Other exceptions
  // pass through to the test.
  std::string failure(const Json& args) {
    try {
      ocrTool(state, desktop.platform(), args);
    } catch (const TargetError& error) {
      return error.message();
    }
    return "no failure";
  }
};

TEST_F(OcrTest, APictureWithoutTextGivesEmptyResultsAndTheCaptureIsGone) {
  std::string file = capture();
  EXPECT_EQ(read(file), (Json{{"text", ""}, {"lines", Json::array()}}));
  EXPECT_FALSE(files.exists(file));
}

TEST_F(OcrTest, LinesKeepTheRecognizerOrderWithFlippedScaledCentresAndTheirSummary) {
  std::string file = capture({2000, 1000,
                           {line("Zebra", at(0.5, 0.25), {at(0.5, 0.25)}),
                            line("Say \"hi\"", at(0.1, 0.9), {at(0.05, 0.9), at(0.15, 0.9)})}});
  Json result = read(file, 0.5);
  // Zebra: x is 0.5 * 2000 * 0.5 = 500 and y is (1 - 0.25) * 1000 * 0.5 = 375. Quotes inside the
  // text are not escaped in the summary.
  EXPECT_EQ(result["text"], "\"Zebra\" at (500,375)\n\"Say \"hi\"\" at (100,50)");
  EXPECT_EQ(result["lines"][0], (Json{{"text", "Zebra"}, {"x", 500}, {"y", 375},
                                      {"words", {{{"t", "Zebra"}, {"x", 500}, {"y", 375}}}}}));
  EXPECT_EQ(result["lines"][1]["words"], (Json{{{"t", "Say"}, {"x", 50}, {"y", 50}},
                                               {{"t", "\"hi\""}, {"x", 150}, {"y", 50}}}));
}

// Leading, doubled and trailing spaces give empty words, which are skipped. The second "go" lands
// at 500 and not at 100 because its search begins after the first match. A tab does not split a
// word.
TEST_F(OcrTest, WordsSplitAtSpacesOnlyAndARepeatedWordTakesItsOwnOccurrence) {
  std::string file = capture({1000, 1000,
                           {line("  Save   As ", at(0.3, 0.5), {at(0.2, 0.5), at(0.4, 0.5)}),
                            line("go to go", at(0.5, 0.5), {at(0.1, 0.5), at(0.3, 0.5), at(0.5, 0.5)}),
                            line("tab\there", at(0.5, 0.5), {at(0.7, 0.5)})}});
  Json lines = read(file)["lines"];
  EXPECT_EQ(lines[0]["words"], (Json{{{"t", "Save"}, {"x", 200}, {"y", 500}}, {{"t", "As"}, {"x", 400}, {"y", 500}}}));
  EXPECT_EQ(lines[1]["words"], (Json{{{"t", "go"}, {"x", 100}, {"y", 500}},
                                     {{"t", "to"}, {"x", 300}, {"y", 500}},
                                     {{"t", "go"}, {"x", 500}, {"y", 500}}}));
  EXPECT_EQ(lines[2]["words"], (Json{{{"t", "tab\there"}, {"x", 700}, {"y", 500}}}));
}

TEST_F(OcrTest, AWordThatCannotBeBoxedIsLeftOutButItsLineStays) {
  // One box for two words leaves "unboxed" without an overlapping piece.
  std::string file = capture({100, 100, {line("boxed unboxed", at(0.5, 0.5), {at(0.2, 0.5)})}});
  Json lines = read(file)["lines"];
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["words"], (Json{{{"t", "boxed"}, {"x", 20}, {"y", 50}}}));
}

TEST_F(OcrTest, AWordBoxIsTheUnionOfThePiecesItOverlaps) {
  // The union runs from 0.1 to 0.4 on both axes, so its centre is 0.25: x is 25 and the flipped y
  // is 75.
  TextLine split{"ab", at(0.5, 0.5), {{0, 1, {0.1, 0.1, 0.1, 0.1}}, {1, 2, {0.3, 0.3, 0.1, 0.1}}}};
  Json lines = read(capture({100, 100, {split}}))["lines"];
  EXPECT_EQ(lines[0]["words"], (Json{{{"t", "ab"}, {"x", 25}, {"y", 75}}}));
}

// Both 12.5 and -12.5 move away from zero, to 13 and -13. The division and the subtraction in the
// noisy line may miss 14.5 by a tiny amount, and the result must still be 15.
TEST_F(OcrTest, HalvesRoundAwayFromZeroEvenThroughTheNoiseOfNormalisedBoxes) {
  std::string file = capture({100, 100,
                           {line("exact", at(0.125, 0.875)), line("noisy", at(14.5 / 100, 1 - 14.5 / 100)),
                            line("left", at(-0.125, 0.5))}});
  Json lines = read(file)["lines"];
  EXPECT_EQ((std::pair{lines[0]["x"], lines[0]["y"]}), (std::pair{Json(13), Json(13)}));
  EXPECT_EQ((std::pair{lines[1]["x"], lines[1]["y"]}), (std::pair{Json(15), Json(15)}));
  EXPECT_EQ(lines[2]["x"], -13);
}

TEST_F(OcrTest, AScaleThatPutsTextOutOfRangeFailsAndStillDeletesTheCapture) {
  std::string file = capture({100, 100, {line("far", at(0.5, 0.5))}});
  // The centre would lie at 0.5 * 100 * 1e300, far beyond a 64-bit integer. The error arises after
  // recognition, while the answer is being built, and the capture is still deleted as the call
  // unwinds.
  EXPECT_EQ(failure({{"file", file}, {"scale", 1e300}}),
            "OCR failed: \"scale\" 1e+300 puts the text outside the range of positions");
  EXPECT_FALSE(files.exists(file));
}

TEST_F(OcrTest, AMissingOrNonNumericScaleIsOne) {
  std::string file = capture({100, 100, {line("one", at(0.5, 0.5))}});
  // The text "half" is ignored rather than refused, so the centre stays at 50.
  EXPECT_EQ(ocrTool(state, desktop.platform(), {{"file", file}, {"scale", "half"}})["lines"][0]["x"], 50);
}

TEST_F(OcrTest, WithoutAFileNothingIsReadOrDeleted) {
  EXPECT_EQ(failure({{"scale", 1}}), "Missing \"file\"");
  EXPECT_TRUE(desktop.recognizer.reads().empty());
}

TEST_F(OcrTest, ACaptureIsDeletedAfterEveryKindOfFailureAndASecondCallCannotReadIt) {
  std::string notAPicture = temporary + "/zandrel-ocr-garbage.png";
  files.addFile(notAPicture, "not a picture");
  EXPECT_EQ(failure({{"file", notAPicture}}), "OCR failed: could not read the capture");
  EXPECT_FALSE(files.exists(notAPicture));

  std::string broken = capture();
  desktop.recognizer.failWith("the engine broke");
  // An engine error is not turned into a TargetError on its way out, yet the capture is deleted as
  // it passes.
  EXPECT_THROW(read(broken), std::runtime_error);
  EXPECT_FALSE(files.exists(broken));

  // With the file gone, the path no longer counts as a capture and the recognizer gets it as
  // given, finding nothing to read.
  EXPECT_EQ(failure({{"file", broken}}), "OCR failed: could not read the capture");
}

TEST_F(OcrTest, APictureTooLargeForTheRecognizerIsAClearFailureThatStillDeletesTheCapture) {
  desktop.recognizer.limitSide(32767);
  std::string tall = capture({16, 40000, {line("lost", at(0.5, 0.5))}});
  EXPECT_EQ(failure({{"file", tall}}),
            "OCR failed: the picture is 16 by 40000 pixels, more than 32767 on a side. Zoom into a smaller area and "
            "read that capture instead.");
  EXPECT_FALSE(files.exists(tall));
  // The size failure belongs to that one picture, and the next capture is read normally.
  EXPECT_EQ(read(capture({100, 100, {line("next", at(0.5, 0.5))}}))["text"], "\"next\" at (50,50)");
}

// Each of the four paths misses one condition: a wrong directory, a wrong name, a link leading out
// of the temporary directory, and a dotted path that resolves elsewhere. They are read all the
// same, but kept.
TEST_F(OcrTest, OnlyACaptureFileLyingDirectlyInTheTemporaryDirectoryIsDeleted) {
  files.addFolder(elsewhere + "/sub");
  std::string outside = picture(elsewhere + "/zandrel-ocr-outside.png", {100, 100, {}});
  std::string otherName = picture(temporary + "/zandrel-shot-1.png", {100, 100, {}});
  std::string link = temporary + "/zandrel-ocr-link.png";
  files.addLink(link, outside);
  std::string dotted = elsewhere + "/sub/../zandrel-ocr-outside.png";

  for (const std::string& kept : {outside, otherName, link, dotted}) {
    EXPECT_EQ(read(kept)["lines"], Json::array()) << kept;
    EXPECT_TRUE(files.exists(kept)) << kept;
  }
  EXPECT_TRUE(files.exists(outside));

  std::string capturedTwice = capture();
  // Climbs from /home/me to the root and then follows the capture's own absolute path, so it names
  // the same file.
  std::string viaDots = elsewhere + "/../.." + capturedTwice;
  EXPECT_EQ(read(viaDots)["text"], "");
  EXPECT_FALSE(files.exists(capturedTwice));
  // The list holds the resolved path, and as the sole entry it also shows that none of the four
  // earlier reads removed anything.
  EXPECT_EQ(files.removed, (std::vector<std::string>{capturedTwice}));
}

TEST_F(OcrTest, ALinkInTheTemporaryDirectoryToACaptureThereDeletesTheCaptureItRead) {
  std::string target = capture();
  std::string link = temporary + "/zandrel-ocr-alias.png";
  files.addLink(link, target);
  read(link);
  EXPECT_FALSE(files.exists(target));
  // Deletion goes to the resolved target, so the link itself stays behind.
  EXPECT_TRUE(files.exists(link));
  EXPECT_EQ(desktop.recognizer.reads().back(), target);
}

}  // namespace
}  // namespace zandrel
