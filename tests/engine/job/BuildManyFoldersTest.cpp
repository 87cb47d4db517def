// A build that writes into many folders keeps only a few of them open.

#include "BuildRun.h"
#include "PdfCheck.h"

#include <QDir>

#include <dirent.h>
#include <sys/resource.h>

namespace {

// The descriptors the process holds now.
int openDescriptors()
{
    DIR* listing = ::opendir("/proc/self/fd");
    if (!listing)
        return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(listing))
        count += entry->d_name[0] != '.' ? 1 : 0;
    ::closedir(listing);
    return count - 1; // the listing's own
}

// The process may open at most `limit` descriptors while the object lives.
class ScopedOpenFileLimit
{
public:
    explicit ScopedOpenFileLimit(rlim_t limit)
    {
        m_set = ::getrlimit(RLIMIT_NOFILE, &m_old) == 0;
        rlimit lowered = m_old;
        lowered.rlim_cur = std::min(limit, m_old.rlim_cur);
        m_set = m_set && ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~ScopedOpenFileLimit()
    {
        if (m_set)
            ::setrlimit(RLIMIT_NOFILE, &m_old);
    }
    bool set() const { return m_set; }

private:
    rlimit m_old{};
    bool m_set = false;
};

// Fault guarded: the build kept each destination folder open until it
// ended: One to One of 1,100 photos from 1,100 folders, each PDF beside its
// photo, stopped at about 1,000 PDFs with "Too many open files". Here the
// process may open fewer descriptors than the build has folders.
TEST_F(BuildRunTest, OneToOneBesideSourcesInManyFoldersKeepsFewOpen)
{
    constexpr int kFolders = 80;
    for (int i = 0; i < kFolders; ++i) {
        const QString path = dir.makeDir(QStringLiteral("photos/%1").arg(i)) + QStringLiteral("/p.png");
        ASSERT_TRUE(ImageFixtures::writeImage(path, ImageFixtures::pattern(40, 30, i), "PNG"));
        list.add(path);
    }
    general().DestinationPDFFilePathOptions = 0; // each PDF beside its photo
    auto job = makeJob(true);
    {
        const int held = openDescriptors();
        ASSERT_GT(held, 0);
        const ScopedOpenFileLimit limit(rlim_t(held + kFolders / 2));
        ASSERT_TRUE(limit.set());
        run(*job);
    }
    EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join(u'|').toStdString();
    EXPECT_TRUE(job->BuiltEverySource());
    for (int i = 0; i < kFolders; ++i) {
        const QString pdf = dir.filePath(QStringLiteral("photos/%1/p.pdf").arg(i));
        ASSERT_EQ(PdfCheck::pageCount(pdf), 1) << pdf.toStdString();
    }
    EXPECT_TRUE(PdfCheck::qpdfCheck(dir.filePath(QStringLiteral("photos/%1/p.pdf").arg(kFolders - 1))));
}

} // namespace
