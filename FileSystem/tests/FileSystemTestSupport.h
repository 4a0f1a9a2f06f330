/*
 * Gives each file system test a temporary folder of its own and puts a recording coordinator,
 * counting security scopes and a settable cloud provider in place of the platform's. The fixture
 * holds them as scoped members, so they last as long as the test object and start fresh with the
 * next test. Code under test calls the coordinator, which notes the call, then refuses it or runs
 * the accessor; the test reads the notes afterwards. thrownError turns an exception into a
 * platform error whose domain and code can be compared.
 */
#pragma once

#include <FileSystem/Path.h>

#include <Platform/Error.h>
#include <Platform/Files/FileCoordinator.h>
#include <Platform/Files/FileErrors.h>
#include <Platform/Files/SecurityScope.h>
#include <Platform/Files/Ubiquity.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace CoreFileSystem::Testing {

/// One call a recording coordinator saw.
struct CoordinatedCall {
    enum class Kind { read, write, readWrite } kind;
    // For a combined access, url and options describe the reading side, and the two write fields
    // describe the writing side. For a plain read or write, url and options hold that one access
    // and the write fields stay empty.
    QUrl url;
    quint64 options = 0;
    QUrl writeURL;
    quint64 writeOptions = 0;
};

/// Records every coordinated access and runs it; can refuse a URL with a locking error.
class RecordingCoordinator : public Platform::FileCoordinator {
public:
    void coordinateReading(const QUrl& url, Platform::NSFileCoordinatorReadingOptions options,
                           const Accessor& accessor) override
    {
        // Recorded before the refusal is checked, so a refused access still appears in calls().
        record({CoordinatedCall::Kind::read, url, options.rawValue, {}, 0});
        refuseIfAsked(url);
        // Runs on the caller's thread before this method returns, so an exception from the
        // accessor reaches the caller.
        accessor();
    }
    void coordinateWriting(const QUrl& url, Platform::NSFileCoordinatorWritingOptions options,
                           const Accessor& accessor) override
    {
        record({CoordinatedCall::Kind::write, url, options.rawValue, {}, 0});
        refuseIfAsked(url);
        accessor();
    }
    void coordinateReadingWriting(const QUrl& readURL, Platform::NSFileCoordinatorReadingOptions readOptions,
                                  const QUrl& writeURL, Platform::NSFileCoordinatorWritingOptions writeOptions,
                                  const Accessor& accessor) override
    {
        record({CoordinatedCall::Kind::readWrite, readURL, readOptions.rawValue, writeURL, writeOptions.rawValue});
        // Refusing either side is enough to keep the accessor from running, and the reading side
        // is checked first.
        refuseIfAsked(readURL);
        refuseIfAsked(writeURL);
        accessor();
    }

    // Matching compares whole QUrl values, so the form counts: a URL with a trailing slash does
    // not refuse the one without it. Set refusals up before the tested code runs, as the mutex
    // covers only the recorded calls.
    void refuse(const QUrl& url) { m_refused.append(url); }
    // Returns a copy made under the lock, so a test can walk through it while other threads go on
    // recording.
    std::vector<CoordinatedCall> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    /// Options of the writes made to `path` (any URL form of it).
    std::vector<quint64> writeOptionsFor(const QString& path) const
    {
        std::vector<quint64> options;
        for (const CoordinatedCall& call : calls()) {
            // Only plain writes are counted; the writing side of a combined access is left out.
            if (call.kind == CoordinatedCall::Kind::write && filePath(call.url) == path)
                options.push_back(call.options);
        }
        return options;
    }

private:
    void record(CoordinatedCall call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    void refuseIfAsked(const QUrl& url)
    {
        if (m_refused.contains(url))
            Platform::throwCocoaError(Platform::NSFileLockingError, filePath(url));
    }

    mutable std::mutex m_mutex;
    std::vector<CoordinatedCall> m_calls;
    QList<QUrl> m_refused;
};

/// Cloud resource values set by the test, by path; every other item is no cloud item.
class FakeUbiquityProvider : public Platform::UbiquityProvider {
public:
    // The path must be spelled the way filePath() gives it for the item's URL, because
    // resourceValue looks it up by that string.
    void set(const QString& path, const QString& key, const QVariant& value) { m_values[path][key] = value; }
    /// The item is a cloud item with the given downloading status.
    void setCloudItem(const QString& path, const QString& status)
    {
        set(path, Platform::NSURLIsUbiquitousItemKey, true);
        set(path, Platform::NSURLUbiquitousItemDownloadingStatusKey, status);
    }

    std::optional<QVariant> resourceValue(const QUrl& url, const QString& key) const override
    {
        const auto item = m_values.find(filePath(url));
        // An unknown item gets an invalid QVariant inside a filled optional, and so does a known
        // item whose key was not set. The provider thus answers for every URL and never returns an
        // empty optional.
        if (item == m_values.end())
            return QVariant();
        return item->value(key);
    }
    void startDownloadingUbiquitousItem(const QUrl&) override {}
    void evictUbiquitousItem(const QUrl&) override {}

private:
    QHash<QString, QHash<QString, QVariant>> m_values;
};

/// A temporary folder with helpers to fill it; every test installs fresh providers so that
/// the scope brackets it makes can be counted.
class FileSystemTest : public ::testing::Test {
protected:
    // The temporary folder may be reached through a symbolic link. Resolving it here keeps paths
    // from at() equal to resolved paths reported by the tested code.
    QString root() const { return QDir(m_dir.path()).canonicalPath(); }
    QString at(const QString& relative) const { return root() + u'/' + relative; }

    void makeFile(const QString& relative, const QByteArray& content = "x") const
    {
        QDir().mkpath(QFileInfo(at(relative)).absolutePath());
        QFile file(at(relative));
        // In a helper, ASSERT_TRUE leaves only the helper: the failure is recorded, but the
        // calling test carries on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    void makeFolder(const QString& relative) const { ASSERT_TRUE(QDir().mkpath(at(relative))); }
    // QFileInfo::exists() follows links and is false for a dangling one, so the link itself is
    // checked as well.
    bool exists(const QString& relative) const { return QFileInfo(at(relative)).exists() || QFileInfo(at(relative)).isSymLink(); }
    QByteArray read(const QString& relative) const
    {
        QFile file(at(relative));
        // A file that cannot be opened reads as empty, the same as an empty file. Use exists()
        // where the difference matters.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    Path folder(const QString& relative = {}) const
    {
        // The trailing slash marks the URL as a folder: folder("f") gives "<root>/f/", and
        // folder() gives the root itself.
        return Path::fromFolderURL(QUrl::fromLocalFile((relative.isEmpty() ? root() : at(relative)) + u'/'));
    }
    Path file(const QString& relative) const { return Path::fromFileURL(QUrl::fromLocalFile(at(relative))); }

    // Declared first and so destroyed last: the providers below are gone before the folder is
    // deleted.
    QTemporaryDir m_dir;
    Platform::ScopedSecurityScopeProvider<Platform::CountingSecurityScopeProvider> scopes;
    Platform::ScopedFileCoordinator<RecordingCoordinator> coordinator;
    Platform::ScopedUbiquityProvider<FakeUbiquityProvider> cloud;
};

/// The error thrown by `call`, as a platform error object; fails the test when none is thrown.
template <class Call>
Platform::NSError thrownError(Call&& call)
{
    try {
        call();
    } catch (...) {
        // Has to be called inside the handler, because current_exception() is null once no
        // exception is being handled.
        return Platform::bridgeError(std::current_exception());
    }
    // FAIL() returns without a value and cannot be used in a function with a result. The failure
    // is recorded and a default error goes back to the test.
    ADD_FAILURE() << "no error was thrown";
    return {};
}

} // namespace CoreFileSystem::Testing
