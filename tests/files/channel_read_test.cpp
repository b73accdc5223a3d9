// Reading through the text file channel: items, quotes, commas, line ends,
// byte 26, the end-of-file test, block reads and items of any length.
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/channel.hpp"
#include "harness/fault_file_layer.hpp"
#include "harness/file_test.hpp"
#include "platform/interrupt.hpp"

namespace zolm::test {
namespace {

using namespace std::string_literals;

class ChannelRead : public FileTest {
protected:
    // Open `bytes` as a file for reading.
    void open(const std::string& bytes) {
        put("in.txt", bytes);
        EXPECT_EQ(file_open_read(files, path("in.txt")).error, 0);
    }

    // Every item up to the end of the file (at most `cap` bytes of each); a
    // failure ends the list.
    std::vector<std::string> read_all(std::size_t cap = std::string::npos) {
        std::vector<std::string> items;
        for (;;) {
            auto item = file_read_item(files, cap);
            EXPECT_EQ(item.error, 0);
            // The end is a result without a value, while an empty line is a value holding the
            // empty text, so "" goes into the list and does not end it. Stopping at a failure
            // keeps a lasting error from looping forever.
            if (!item.ok() || !item.value()) break;
            items.push_back(std::move(*item.value()));
        }
        return items;
    }

    // The layer is declared before the channel built on it. Members are destroyed in reverse
    // order, so it also outlives the channel.
    FaultFileLayer layer;
    FileChannel files{layer};
};

struct ItemCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> items;
};

class ReadItems : public ChannelRead, public testing::WithParamInterface<ItemCase> {};

TEST_P(ReadItems, InOrder) {
    open(GetParam().bytes);
    EXPECT_EQ(read_all(), GetParam().items);
    // read_all has already met the end once, so this read checks that the end is found again and
    // that the list did not stop at a failure.
    EXPECT_TRUE(item_at_end(file_read_item(files)));
}

// A carriage return ends an unquoted item; a line feed does not. It is dropped together with one
// carriage return after a run of them, so "ab\n\r\rcd" splits only at the second one. Only blanks
// go at the end of an item, and a tab there protects the blanks before it. The suffix s keeps
// texts with a zero byte whole, which would otherwise be cut there. With 511 letters the carriage
// return is byte 512, and its line feed opens the next block.
INSTANTIATE_TEST_SUITE_P(
    , ReadItems,
    testing::Values(
        ItemCase{"InnerBlankStaysTrailingBlanksGo",
                 "\xFF\xFF\xFF Fertig!   \r\n",
                 {"\xFF\xFF\xFF Fertig!"}},
        ItemCase{"LeadingBlanksAreSkipped", "  Seite 1\r\n", {"Seite 1"}},
        ItemCase{"EmptyLineIsTheEmptyText", "\r\nnext\r\n", {"", "next"}},
        ItemCase{"CommaSplitsAndBlanksAfterItAreSkipped", "eins,   zwei\r\n", {"eins", "zwei"}},
        ItemCase{"CommaBeforeTheLineEndLeavesAnEmptyItem", "a,\r\nb\r\n", {"a", "", "b"}},
        ItemCase{"LineFeedOnlyLinesRunTogether", "eins\nzwei\ndrei\n", {"einszweidrei"}},
        ItemCase{"LineFeedsAndOneCarriageReturnAfterGo", "ab\n\n\n\rcd\r\ne", {"abcd", "e"}},
        ItemCase{"SecondCarriageReturnEndsTheItem", "ab\n\r\rcd", {"ab", "cd"}},
        ItemCase{"CarriageReturnAloneEndsALine", "ab\rcd\r\n", {"ab", "cd"}},
        ItemCase{"LastLineWithoutLineEnd", "a\r\nlast", {"a", "last"}},
        ItemCase{"NulBytesAreDropped", "a\0b\0\r\n"s, {"ab"}},
        ItemCase{"LeadingTabsGoTrailingTabsStay", "\t\t ab \t\r\n", {"ab \t"}},
        ItemCase{"BlanksBeforeATrailingTabStay", "ab  \t  \r\n", {"ab  \t"}},
        ItemCase{"QuotedItemKeepsCommasAndTrailingBlanks", "\"a, b  \"  ,c\r\n", {"a, b  ", "c"}},
        ItemCase{"QuotedItemDropsLeadingBlanks", "\" \t\nab\"\r\n", {"ab"}},
        ItemCase{"QuotedItemRunsOverLineEnds",
                 "\"zwei\r\nZeilen\"\r\nnext\r\n",
                 {"zwei\r\nZeilen", "next"}},
        ItemCase{"QuotedItemDropsNulBytes", "\"a\0b\"\r\n"s, {"ab"}},
        ItemCase{"UnclosedQuoteRunsToTheEnd", "\"abc, def", {"abc, def"}},
        ItemCase{"ByteAfterAClosingQuoteStartsTheNextItem", "\"ab\"cd\r\n", {"ab", "cd"}},
        ItemCase{"CarriageReturnAloneAfterTheClosingQuote", "\"a\"\rb", {"a", "b"}},
        ItemCase{"EmptyQuotedItem", "\"\"\r\n", {""}},
        ItemCase{"QuoteInsideAnUnquotedItemIsKept", "ab\"c\r\n", {"ab\"c"}},
        ItemCase{"ByteFFIsNotABlank", "\xFF  x  \r\n", {"\xFF  x"}},
        ItemCase{"LineEndAcrossABlockBoundary",
                 std::string(511, 'a') + "\r\nb\r\n",
                 {std::string(511, 'a'), "b"}},
        ItemCase{
            "ItemLongerThanTheBuffer", std::string(1300, 'q') + "\r\n", {std::string(1300, 'q')}},
        ItemCase{"EmptyFile", "", {}}),
    [](const testing::TestParamInfo<ItemCase>& info) { return info.param.name; });

// The final line end closes "zwei" and starts no further item: two lines give two items and not a
// third, empty one.
TEST_F(ChannelRead, FileEndingWith13And10IsAtItsEndAfterTheLastLine) {
    open("eins\r\nzwei\r\n");
    EXPECT_EQ(item_text(file_read_item(files)), "eins");
    EXPECT_EQ(item_text(file_read_item(files)), "zwei");
    EXPECT_TRUE(item_at_end(file_read_item(files)));
}

TEST_F(ChannelRead, Byte26EndsTheFileAndStaysUnread) {
    open("eins\r\n\x1Azwei\r\n");
    EXPECT_EQ(item_text(file_read_item(files)), "eins");
    EXPECT_TRUE(item_at_end(file_read_item(files)));
    // If the read before had consumed byte 26, this one would go on behind it and deliver "zwei".
    EXPECT_TRUE(item_at_end(file_read_item(files)));
}

TEST_F(ChannelRead, Byte26EndsAnItemInTheMiddle) {
    // The literal is split because a hex escape takes every hex digit that follows, and the "c" of
    // "cd" is one.
    open(
        "ab\x1A"
        "cd\r\n");
    EXPECT_EQ(item_text(file_read_item(files)), "ab");
    EXPECT_TRUE(item_at_end(file_read_item(files)));
}

// Leading blanks are skipped before the reader knows whether an item follows. When the file ends
// during the skipping, the answer is the end and not an empty item.
TEST_F(ChannelRead, OnlyBlanksLeftAreTheEndOfTheFile) {
    open("a\r\n    ");
    EXPECT_EQ(item_text(file_read_item(files)), "a");
    EXPECT_TRUE(item_at_end(file_read_item(files)));
    EXPECT_TRUE(item_at_end(file_read_item(files)));
}

TEST_F(ChannelRead, ReadingPastTheEndFindsTheEndAgain) {
    open("a");
    EXPECT_EQ(item_text(file_read_item(files)), "a");
    EXPECT_TRUE(item_at_end(file_read_item(files)));
    EXPECT_TRUE(item_at_end(file_read_item(files)));
}

TEST_F(ChannelRead, OnePlatformReadPerBlock) {
    std::string bytes;
    for (int i = 0; i < 100; ++i) bytes += "\xFF\xFF\xFF  line " + std::to_string(i) + "  \r\n";
    open(bytes);
    const auto items = read_all();
    ASSERT_EQ(items.size(), 100u);
    EXPECT_EQ(items[42], "\xFF\xFF\xFF  line 42");
    // The division rounds up. The ten lines with a one-digit number have 15 bytes and the other
    // ninety have 16, together 1590, which takes 4 blocks of 512. The count expected below is
    // therefore 5.
    const int blocks = static_cast<int>((bytes.size() + 511) / 512);
    EXPECT_EQ(layer.count(FileCall::read), blocks + 1) << "the last read finds the end";
}

TEST_F(ChannelRead, ResultsFileLinesReadBackOneItemEach) {
    const std::string prefix = "\xFF\xFF\xFF";
    // No line holds a comma or starts with a quote, so each comes back as a single item. The
    // prefix bytes are no blanks, so the blanks behind them count as inner ones and stay.
    const std::vector<std::string> lines = {
        prefix + " 2 x  2      3.46 s",
        prefix + " 3 x  2    ",
        "",
        prefix + " Gel\x94ste Aufgaben:              3 / 32",
        prefix + " 15.06.1993       10:05:07" + std::string(24, ' ') + "ZOLM V 1.0a",
    };
    EXPECT_EQ(file_open_write(files, path("ZOLM.TXT")).error, 0);
    for (const auto& line : lines)
        EXPECT_EQ(file_write(files, {{line, Separator::line_end}}).error, 0);
    EXPECT_EQ(file_close_all(files).error, 0);

    EXPECT_EQ(file_open_read(files, path("ZOLM.TXT")).error, 0);
    std::vector<std::string> expected = lines;
    // The second line was written with four trailing blanks, and reading drops them. It is the
    // only line that comes back changed.
    expected[1] = prefix + " 3 x  2";
    EXPECT_EQ(read_all(), expected);
}

struct CappedCase {
    const char* name;
    std::string bytes;
    std::size_t cap;
    std::vector<std::string> items;
};

class ReadCapped : public ChannelRead, public testing::WithParamInterface<CappedCase> {};

// A capped read keeps the first bytes of an item and reads past the rest.
TEST_P(ReadCapped, CutsAtTheCap) {
    const CappedCase& c = GetParam();
    open(c.bytes);
    EXPECT_EQ(read_all(c.cap), c.items);
}

// Whether blanks are trailing depends on the whole item and not on the part that is kept. With a
// cap of 4, "ab    cd" gives "ab" and two blanks because "cd" follows, while "ab   " gives "ab". A
// cap of 0 still delivers one empty text per item, so the items are counted correctly and the end
// is still found.
INSTANTIATE_TEST_SUITE_P(
    , ReadCapped,
    testing::Values(CappedCase{"LongLineIsCut", "abcdefgh\r\nxyz\r\n", 3, {"abc", "xyz"}},
                    CappedCase{"InnerBlanksCountTowardsTheCap", "ab    cd\r\n", 4, {"ab  "}},
                    CappedCase{"TrailingBlanksStillGo", "ab   \r\nc", 4, {"ab", "c"}},
                    CappedCase{"LeadingBytesDroppedBeforeCounting", "\t  abcdef,g", 2, {"ab", "g"}},
                    CappedCase{"QuotedItemIsCut", "\"a,b,c\",d", 3, {"a,b", "d"}},
                    CappedCase{"ZeroKeepsNothing", "abc,def", 0, {"", ""}},
                    CappedCase{"ShortItemsAreWhole", "ab,cd", 10, {"ab", "cd"}}),
    [](const testing::TestParamInfo<CappedCase>& info) { return info.param.name; });

// A read-only file "generated" of `size` bytes made up as it is read, and
// the platform calls on it counted.
struct GeneratedFile {
    // The members are complete before this body runs, so the file is added to a store that the
    // layer already uses. It must be there before a test opens "generated".
    GeneratedFile(std::size_t size, std::function<char(std::size_t)> byte_at) {
        memory.generate("generated", size, std::move(byte_at));
    }
    // Each member is built on the one before it, so this order must stay.
    MemoryFiles memory;
    FaultFileLayer layer{memory};
    FileChannel files{layer};
};

// One line of `length` bytes 'x' with one blank in every 1000, then a line "next".
std::function<char(std::size_t)> long_line(std::size_t length) {
    return [length](std::size_t i) -> char {
        // The blanks stand at 999, 1999 and so on, counted from 0.
        if (i < length) return i % 1000 == 999 ? ' ' : 'x';
        // The tail has 8 bytes, two line ends of 2 and "next" with 4, so the file must be
        // generated with length + 8 bytes. A larger size would index past the tail.
        return "\r\nnext\r\n"[i - length];
    };
}

TEST(ChannelReadLong, CappedReadOfAHugeLineGoesOnAfterIt) {
    const std::size_t length = 32u << 20;
    GeneratedFile g(length + 8, long_line(length));
    FileChannel& files = g.files;
    EXPECT_EQ(file_open_read(files, "generated").error, 0);
    const std::string item = item_text(file_read_item(files, 1500));
    EXPECT_EQ(item.size(), 1500u);
    EXPECT_EQ(item[999], ' ');
    EXPECT_EQ(item.find_first_not_of("x "), std::string::npos);
    EXPECT_EQ(item_text(file_read_item(files)), "next");
    EXPECT_TRUE(item_at_end(file_read_item(files)));
    // 32 MiB are 65536 blocks and the tail needs one more, so 65538 reads are expected with the
    // one that finds the end. The cap limits what is kept and not what is read.
    EXPECT_EQ(g.layer.count(FileCall::read), static_cast<int>((length + 8 + 511) / 512) + 1);
}

TEST(ChannelReadLong, UncappedReadReturnsTheWholeLine) {
    const std::size_t length = 8u << 20;
    GeneratedFile g(length + 8, long_line(length));
    FileChannel& files = g.files;
    EXPECT_EQ(file_open_read(files, "generated").error, 0);
    const std::string item = item_text(file_read_item(files));
    // The sizes agree only because the line does not end in a blank, which would be dropped: the
    // last byte is at 8388607, and 607 is not 999. The blanks inside number 8388.
    ASSERT_EQ(item.size(), length);
    EXPECT_EQ(std::count(item.begin(), item.end(), ' '), static_cast<long>(length / 1000));
    EXPECT_EQ(item_text(file_read_item(files)), "next");
}

TEST(ChannelReadLong, ANotedSignalEndsAHugeReadAtTheNextBlock) {
    const std::size_t length = std::size_t{1} << 30;
    const std::size_t noted_at = 5000;
    GeneratedFile g(length, [](std::size_t i) -> char {
        // The signal is noted while a block is being filled, without a real signal being raised.
        // As a constant, `noted_at` needs no capture.
        if (i == noted_at) interrupt_note(SIGINT);
        return 'x';
    });
    FileChannel& files = g.files;
    EXPECT_EQ(file_open_read(files, "generated").error, 0);
    const int stopped = file_read_item(files).error;
    const int reads = static_cast<int>(g.layer.count(FileCall::read));
    const int again = file_read_item(files).error;  // as long as the signal stays noted
    // The note is cleared before the checks so that it cannot end reads in later tests of the same
    // process.
    interrupt_clear();
    EXPECT_EQ(stopped, kFileEndingSignal);
    // Byte 5000 lies in the block with index 9, so the tenth read is the last. That block is still
    // finished, and the stop comes before the eleventh.
    EXPECT_EQ(reads, static_cast<int>(noted_at / 512) + 1);
    EXPECT_EQ(again, kFileEndingSignal);
    // The second attempt must fail without touching the platform, so the count has not moved.
    EXPECT_EQ(g.layer.count(FileCall::read), reads);
}

TEST_F(ChannelRead, ALinkToARegularFileIsRead) {
    put("results.txt", "eins\r\n");
    // The link is judged by what it points to: a regular file is read as if it had been named
    // directly.
    std::filesystem::create_symlink(path("results.txt"), path("link.txt"));
    EXPECT_EQ(file_open_read(files, path("link.txt")).error, 0);
    EXPECT_EQ(read_all(), std::vector<std::string>{"eins"});
}

}  // namespace
}  // namespace zolm::test
