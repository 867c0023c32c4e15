/*
 * Drives CAutoFile, which owns a C FILE handle and serializes values through it, against real
 * files, /dev/full, a null handle and the standard streams. GoogleTest builds the fixture anew for
 * each test, so file names need to be distinct only within one test. Failures are checked by the
 * start of the exception text, which tells apart end of file, a read error, a short write and a
 * missing handle. Further tests cover who closes the handle and when.
 */
#include "serialize/streams.h"

#include "common/tempdir.h"
#include "common/testbytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using testing::StartsWith;

namespace {
class AutoFileTest : public testing::Test
{
protected:
    CTempDirectory dir;
    std::string Path(const char* name) const { return dir / name; }
};
} // namespace

TEST_F(AutoFileTest, WritesAndReadsRecords)
{
    {
        // The inner scope destroys the writer before the file is reopened. Otherwise bytes still
        // in the stdio buffer would be missing for the reader.
        CAutoFile file(fopen(Path("a.dat").c_str(), "wb"), SERIAL_DISK, CLIENT_VERSION_NUMBER);
        ASSERT_FALSE(file.IsNull());
        file << static_cast<uint32_t>(0xc0c0c0c0) << std::string("block") << std::vector<unsigned char>{1, 2};
    }
    CAutoFile file(fopen(Path("a.dat").c_str(), "rb"), SERIAL_DISK, CLIENT_VERSION_NUMBER);
    uint32_t nMagic;
    std::string str;
    std::vector<unsigned char> v;
    file >> nMagic >> str >> v;
    EXPECT_EQ(nMagic, 0xc0c0c0c0u);
    EXPECT_EQ(str, "block");
    EXPECT_EQ(v, (std::vector<unsigned char>{1, 2}));
}

TEST_F(AutoFileTest, ReadingPastTheEndOfTheFile)
{
    {
        FILE* f = fopen(Path("b.dat").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite("\x01\x02\x03", 1, 3, f);
        fclose(f);
    }
    CAutoFile file(fopen(Path("b.dat").c_str(), "rb"), SERIAL_DISK, CLIENT_VERSION_NUMBER);
    uint16_t n;
    file >> n;
    // Bytes 01 02 read as little endian give 0x0201. One byte, 03, remains, so the four-byte read
    // below comes up short.
    EXPECT_EQ(n, 0x0201);
    uint32_t m;
    EXPECT_THAT(FailureText([&] { file >> m; }), StartsWith("CAutoFile::read : end of file"));
    EXPECT_TRUE(file.fail());
    EXPECT_FALSE(file.IsNull()) << "the file stays open";
}

TEST_F(AutoFileTest, AReadErrorThatIsNotTheEnd)
{
    // Opened for writing only, so fread fails with an error and not with end of file, which
    // selects the other message.
    CAutoFile file(fopen(Path("c.dat").c_str(), "wb"), SERIAL_DISK, CLIENT_VERSION_NUMBER);
    ASSERT_FALSE(file.IsNull());
    char buf[4];
    EXPECT_THAT(FailureText([&] { file.read(buf, 4); }), StartsWith("CAutoFile::read : fread failed"));
}

TEST_F(AutoFileTest, AShortWrite)
{
    FILE* f = fopen("/dev/full", "wb");
    if (f == nullptr) GTEST_SKIP() << "no /dev/full";
    // Without a buffer the bytes go to the device inside operator<<, so the error appears there
    // and not at the close. setvbuf has to come before any other operation on the stream.
    setvbuf(f, nullptr, _IONBF, 0);
    CAutoFile file(f, SERIAL_DISK, CLIENT_VERSION_NUMBER);
    std::vector<unsigned char> v(100, 1);
    EXPECT_THAT(FailureText([&] { file << v; }), StartsWith("CAutoFile::write : write failed"));
}

// Buffered bytes that the close cannot write out are reported by the close.
TEST_F(AutoFileTest, ACloseThatCannotWriteTheBufferFails)
{
    FILE* f = fopen("/dev/full", "wb");
    if (f == nullptr) GTEST_SKIP() << "no /dev/full";
    CAutoFile file(f, SERIAL_DISK, CLIENT_VERSION_NUMBER);
    // The four bytes fit in the stdio buffer, so this write succeeds and the full device is
    // noticed only at the flush in fclose.
    file << uint32_t(7);
    EXPECT_FALSE(file.fclose());
    // The handle is dropped even though the close failed: C's fclose ends the stream's life
    // whatever it returns, and closing it twice is undefined.
    EXPECT_TRUE(file.IsNull());
    EXPECT_TRUE(file.fclose()) << "nothing left to close";

    CAutoFile good(fopen(Path("g.dat").c_str(), "wb"), SERIAL_DISK, CLIENT_VERSION_NUMBER);
    good << uint32_t(7);
    EXPECT_TRUE(good.fclose());
}

TEST(AutoFile, ANullHandleThrowsWhateverTheOperation)
{
    CAutoFile file(nullptr, SERIAL_DISK, CLIENT_VERSION_NUMBER);
    char buf[1] = {0};
    uint8_t n = 0;
    EXPECT_THAT(FailureText([&] { file.read(buf, 1); }), StartsWith("CAutoFile::read : file handle is NULL"));
    EXPECT_THAT(FailureText([&] { file.write(buf, 1); }),
                StartsWith("CAutoFile::write : file handle is NULL"));
    // The prefix names the operator and not write, so the stream operators check the handle
    // themselves before they pass anything on.
    EXPECT_THAT(FailureText([&] { file << n; }), StartsWith("CAutoFile::operator<< : file handle is NULL"));
    EXPECT_THAT(FailureText([&] { file >> n; }), StartsWith("CAutoFile::operator>> : file handle is NULL"));
}

TEST(AutoFile, TheStandardStreamsAreNeverClosed)
{
    {
        CAutoFile out(stdout, SERIAL_DISK, CLIENT_VERSION_NUMBER);
        CAutoFile err(stderr, SERIAL_DISK, CLIENT_VERSION_NUMBER);
    }
    // fcntl returns -1 for a closed descriptor, so any other value shows that the destructors left
    // it open.
    EXPECT_NE(fcntl(fileno(stdout), F_GETFD), -1);
    EXPECT_NE(fcntl(fileno(stderr), F_GETFD), -1);
    EXPECT_NE(fputs("", stdout), EOF);
}

TEST_F(AutoFileTest, CloseAndReleaseLeaveNoHandle)
{
    CAutoFile file(fopen(Path("d.dat").c_str(), "wb"), SERIAL_DISK, CLIENT_VERSION_NUMBER);
    file.fclose();
    EXPECT_TRUE(file.IsNull());
    file.fclose(); // a second close does nothing

    CAutoFile file2(fopen(Path("e.dat").c_str(), "wb"), SERIAL_DISK, CLIENT_VERSION_NUMBER);
    // After release the caller owns the handle and has to close it.
    FILE* f = file2.release();
    EXPECT_TRUE(file2.IsNull());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fclose(f), 0) << "the released handle is still open";
}
