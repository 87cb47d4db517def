#include "PdfLib.h"

#include "PdfTestUtil.h"
#include "TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fault guarded: a FIFO given as a source blocked open() for ever, before
// any check of its type, so that not even Cancel could end the job. Every
// call that opens a user's file now refuses it at once.
TEST(PdfHostileInputTest, FifoSourcesAreRefusedWithoutWaiting)
{
    TempDir dir;
    const std::string fifo = utf8(dir.filePath("pipe"));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* name;
        std::function<int(PDF*)> open;
    } cases[] = {
        {"PDF", [&](PDF* p) { return PDF_open_pdi(p, fifo.c_str(), "", 0); }},
        {"TIFF", [&](PDF* p) { return PDF_load_image(p, "tiff", fifo.c_str(), 0, ""); }},
        {"auto", [&](PDF* p) { return PDF_load_image(p, "auto", fifo.c_str(), 0, ""); }},
        {"PNG", [&](PDF* p) { return PDF_load_image(p, "png", fifo.c_str(), 0, ""); }},
    };
    for (const auto& c : cases) {
        PdfPtr p = newPdf();
        ASSERT_EQ(PDF_begin_document(p.get(), "", 0, ""), 1);
        PDF_set_parameter(p.get(), "imagewarning", "false");
        auto result = std::async(std::launch::async, [&] { return c.open(p.get()); });
        if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << c.name << ": the open waits for a writer";
            ::close(::open(fifo.c_str(), O_RDWR));   // lets the blocked open go on
        }
        EXPECT_EQ(result.get(), -1) << c.name;
        EXPECT_EQ(PDF_get_errnum(p.get()), PdfErrCannotOpenInput) << c.name;
        EXPECT_NE(std::string(PDF_get_errmsg(p.get())).find("not a regular file"), std::string::npos)
            << c.name << ": " << PDF_get_errmsg(p.get());
    }
}

} // namespace
