// File services: a file created for saving replaces its target only when every call on it
// succeeded; a failure, or giving it up, leaves the previous file as it was.
#include "tests/support/test_support.h"

#include <algorithm>
#include <dirent.h>

class FilesTest : public RoutineTest {
protected:
    // Creates `name` over its previous content and writes `bytes` into it.
    HFILE Create(const std::string& name, const Bytes& bytes)
    {
        OFSTRUCT of;
        HFILE f = OpenFile(PathOf(name).c_str(), &of, OF_WRITE | OF_CREATE);
        EXPECT_NE(f, HFILE_ERROR);
        EXPECT_EQ(_lwrite(f, bytes.data(), static_cast<UINT>(bytes.size())), bytes.size());
        return f;
    }
};

TEST_F(FilesTest, EveryKindOfFailedCallKeepsThePreviousFile)
{
    const Bytes previous = {1, 2, 3}, next = {4, 5, 6, 7};
    for (FileCall call : {FileCall::Write, FileCall::Seek, FileCall::Flush, FileCall::Close}) {
        SCOPED_TRACE(static_cast<int>(call));
        WriteFileBytes(PathOf("t.dat"), previous);
        HFILE f = Create("t.dat", next);
        SetFileCallFailure(call, 1);
        if (call == FileCall::Write) {
            EXPECT_EQ(_lwrite(f, next.data(), 1), FILE_IO_ERROR);
        }
        if (call == FileCall::Seek) {
            EXPECT_EQ(_llseek(f, 0, FILE_BEGIN), -1);
        }
        // A later call that succeeds does not make up for it.
        EXPECT_EQ(_llseek(f, 0, FILE_BEGIN), 0);
        EXPECT_EQ(_lclose(f), HFILE_ERROR);
        ClearFileCallFailures();
        EXPECT_EQ(ReadFileBytes(PathOf("t.dat")), previous);
        EXPECT_EQ(Listing(), std::vector<std::string>{"t.dat"});
    }
}

TEST_F(FilesTest, AGivenUpFileIsNeverPutInPlace)
{
    WriteFileBytes(PathOf("t.dat"), {1});
    AbandonFile(Create("t.dat", {2, 3}));
    EXPECT_EQ(ReadFileBytes(PathOf("t.dat")), Bytes{1});
    AbandonFile(Create("new.dat", {2, 3}));
    EXPECT_EQ(Listing(), std::vector<std::string>{"t.dat"});
}

TEST_F(FilesTest, ASuccessfulCloseReplacesTheTarget)
{
    WriteFileBytes(PathOf("t.dat"), {1});
    EXPECT_EQ(_lclose(Create("t.dat", {2, 3})), 0);
    EXPECT_EQ(ReadFileBytes(PathOf("t.dat")), (Bytes{2, 3}));
    EXPECT_EQ(Listing(), std::vector<std::string>{"t.dat"});
}
