// The main window started in-process for a test, with the state and seams reset around it.
#pragma once

#include "platform/application.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/msgbox.h"
#include "platform/qt/test_seam.h"
#include "shell/commands.h"
#include "shell/shell.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QClipboard>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

// Every command the window received, in order.
inline std::vector<WPARAM>& CommandsSeen()
{
    static std::vector<WPARAM> seen;
    return seen;
}
inline void RecordCommand(WPARAM id) { CommandsSeen().push_back(id); }

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartTestApplication(); }

    void SetUp() override
    {
        ResetProgramState();
        ResetWindowGlobals();
        ClearMessageBoxLog();
        ClearDialogLog();
        ClearPostedMessages();
        SetWriteFailure(0);
        ClearFileCallFailures();
        SetAllocationFailure(0);
        QApplication::clipboard()->clear();
        CommandsSeen().clear();
        ObserveCommands(RecordCommand);
        dir_ =
            std::filesystem::temp_directory_path() / ("tavro-gui-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }

    void TearDown() override
    {
        if (IsWindow(hWnd))
            DestroyWindow(hWnd);
        PumpEvents();
        UnregisterClass(MAIN_CLASS_NAME, nullptr);
        ObserveCommands(nullptr);
        ClearPostedMessages();
        ResetProgramState();
        std::filesystem::remove_all(dir_);
    }

    // Starts the program's window as the first copy (or as a later one) and lets it settle: the
    // first copy's greeting has played and its About box is forgotten by the dialog log.
    void Start(HINSTANCE previous = nullptr)
    {
        ASSERT_TRUE(StartMainWindow(CurrentInstance(), previous));
        PumpEvents();
        ASSERT_TRUE(PumpUntil([] { return !bAbout; })) << "the greeting's sound did not end";
        ClearDialogLog();
    }

    // Pumps events until pred() holds; false when 10 s pass without it (a hung device).
    static bool PumpUntil(const std::function<bool()>& pred)
    {
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            PumpEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Makes `image` the loaded document, named `name` in the test directory, with unsaved
    // changes when `saved` is false.
    void Load(const Bytes& image, const char* name, bool saved)
    {
        InstallImage(image);
        std::string path = dir_.string() + "/";
        std::strcpy(szFilePath, path.c_str());
        std::strcpy(szFileName, name);
        std::strcpy(szLastFile, name);
        bDataSaved = saved;
    }

    static bool Enabled(UINT id) { return GetMenuState(GetMenu(hWnd), id, MF_BYCOMMAND) == MF_ENABLED; }
    static bool PopupEnabled(UINT pos) { return GetMenuState(GetMenu(hWnd), pos, MF_BYPOSITION) == MF_ENABLED; }
    static int Count(WPARAM id)
    {
        int n = 0;
        for (WPARAM seen : CommandsSeen())
            n += seen == id;
        return n;
    }

    std::filesystem::path dir_;
};
