/*
 * Writes a file under a temporary name and renames it over the target once it is complete. The
 * descriptor and the temporary name are the shared state: each is reset as soon as it is given up,
 * so the destructor's discard() has nothing left to do after a commit.
 */
#include "Common/PartialFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FilePacking::detail {

PartialFile::PartialFile(QString target, std::uint64_t limit)
    : m_target(std::move(target))
    , m_temporary(m_target.toUtf8() + ".partial-XXXXXX")
    , m_limit(limit)
{
    // mkostemp fills in the X characters in place, so m_temporary then holds the real name; the
    // file starts as 0600, hence the fchmod.
    m_descriptor = ::mkostemp(m_temporary.data(), O_CLOEXEC);
    if (m_descriptor >= 0)
        ::fchmod(m_descriptor, 0644);
    else
        m_temporary.clear();
}

PartialFile::~PartialFile()
{
    discard();
}

bool PartialFile::write(const char* bytes, std::size_t count)
{
    // m_written never exceeds m_limit, so this subtraction cannot wrap as a sum could. With limit
    // 10 and 8 written, 3 more bytes are refused whole.
    if (count > m_limit - m_written) {
        errno = EFBIG;
        return false;
    }
    m_written += count;
    while (count > 0) {
        const ssize_t written = ::write(m_descriptor, bytes, count);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

bool PartialFile::commit()
{
    if (m_descriptor < 0)
        return false;
    const int closed = ::close(m_descriptor);
    // Cleared whatever close returned, so that discard() cannot close a descriptor number that may
    // by now belong to another file.
    m_descriptor = -1;
    if (closed != 0 || ::rename(m_temporary.constData(), m_target.toUtf8().constData()) != 0) {
        ::unlink(m_temporary.constData());
        m_temporary.clear();
        return false;
    }
    m_temporary.clear();
    return true;
}

void PartialFile::discard()
{
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(m_temporary.constData());
        m_temporary.clear();
    }
}

} // namespace FilePacking::detail
