// The archive library's messages in both languages of the program.
#include "archive/arxMessages.h"

#include <gtest/gtest.h>
#include <string>

namespace sorvane {
namespace {

// Every message number the library reports.
constexpr int kNumbers[] = {
    kMsgAceLibraryLoad,     kMsgBadFileHeader,     kMsgBadLocalOffset,    kMsgBadBlock,
    kMsgIncorrectBits,      kMsgBrokenVolumeChain, kMsgWriteError,        kMsgCloseError,
    kMsgIncompleteCodeSet,  kMsgCorruptInput,      kMsgCrcFailed,         kMsgInvalidDecodeTree,
    kMsgDiskFull,           kMsgNotAccessible,     kMsgWriteProtected,    kMsgEofNotFound,
    kMsgEofNotFound2,       kMsgFileNotFound,      kMsgOpenError,         kMsgReadError,
    kMsgUnsupportedArchive, kMsgInvalidFileName,   kMsgMaxVolumes,        kMsgOutOfMemory,
    kMsgUnrarNotFound,      kMsgCabinetNotFound,   kMsgMultiPartGzip,     kMsgEventNotAssigned,
    kMsgPasswordProtected,  kMsgStackOverflow,     kMsgUnsupportedMethod, kMsgUnknownFileType,
    kMsgVersionError,       kMsgUserCanceled,      kMsgInvalidPassword,   kMsgPasswordFailed,
    kMsgUnsupportedCipher,  kMsgCreateFolder,
};

// Each number has an English and a Spanish text of its own; the language
// chosen decides which one the library gives, the exceptions' text included.
TEST(ArxMessages, EveryNumberSpeaksBothLanguages) {
    for (const int number : kNumbers) {
        SCOPED_TRACE(number);
        ArxMessageLanguage() = ArxLanguage::English;
        const std::string english = ArxMessageText(number);
        EXPECT_NE(english, "Error " + std::to_string(number));
        ArxMessageLanguage() = ArxLanguage::Spanish;
        const std::string spanish = ArxMessageText(number);
        ASSERT_NE(ArxMessageSpanish(number), nullptr);
        EXPECT_EQ(spanish, ArxMessageSpanish(number));
        EXPECT_NE(spanish, english);
        EXPECT_EQ(std::string(E_RAISE(number).what()), spanish);
    }
    // A number without a text is named by its number in either language.
    EXPECT_EQ(ArxMessageText(12345), "Error 12345");
    ArxMessageLanguage() = ArxLanguage::English;
    EXPECT_EQ(ArxMessageText(12345), "Error 12345");
    EXPECT_EQ(ArxMessageText(kMsgUnsupportedArchive),
              "Invalid or unsupported archive type for this operation");
}

} // namespace
} // namespace sorvane
