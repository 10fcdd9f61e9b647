/*
 * Stores one key in a file and reads it back, working on descriptors so that the checks and the
 * data concern the same open file. read() tells a missing file from an unusable one.
 * createOrAdopt() writes a temporary file, links it to the final name and, if that name is taken,
 * uses read() to take over the key already there. A damaged file blocks creation until
 * setAsideDamaged() has moved it.
 */
#include "settings/keyfile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelto {

namespace {

QString configFolder()
{
    QString sBase = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value is ignored like an empty one; it would make the location depend on the
    // working directory.
    if (sBase.isEmpty() || !QDir::isAbsolutePath(sBase))
        sBase = QDir::homePath() + QStringLiteral("/.config");
    return sBase + QStringLiteral("/zelto");
}

bool ensurePrivateFolder(const QString& sFolder)
{
    if (!QDir().mkpath(sFolder))
        return false;
    // mkpath() also succeeds for a folder that already exists, so the mode is set here in both
    // cases.
    return ::chmod(QFile::encodeName(sFolder).constData(), 0700) == 0;
}

// RAII for a descriptor, so every early return closes it.
class Descriptor {
public:
    explicit Descriptor(int nFd) : m_nFd(nFd) { }
    ~Descriptor()
    {
        if (m_nFd >= 0)
            ::close(m_nFd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_nFd; }

private:
    int m_nFd;
};

bool writeAll(int nFd, const QByteArray& data)
{
    qsizetype nDone = 0;
    while (nDone < data.size()) {
        const ssize_t n = ::write(nFd, data.constData() + nDone, size_t(data.size() - nDone));
        // A signal may interrupt the call before any byte is written; that is no failure, so it is
        // tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        nDone += n;
    }
    // The data is flushed to disk before the caller links the file under its final name.
    return ::fsync(nFd) == 0;
}

} // namespace

QString KeyFile::path()
{
    return configFolder() + QStringLiteral("/password.key");
}

KeyFile::Status KeyFile::read(QByteArray& key, int nKeySize)
{
    const QByteArray sPath = QFile::encodeName(path());
    // O_NOFOLLOW makes a symbolic link at this path fail to open, which counts as Damaged, not
    // Missing.
    Descriptor fd(::open(sPath.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0)
        return errno == ENOENT ? Status::Missing : Status::Damaged;
    struct stat info { };
    // The size must match exactly: for a 32-byte key, a file of 33 bytes is Damaged.
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != nKeySize)
        return Status::Damaged;
    if (info.st_mode & 077)
        ::fchmod(fd.get(), 0600); // tighten a file somebody loosened; the key itself is still good
    key.resize(nKeySize);
    qsizetype nDone = 0;
    while (nDone < nKeySize) {
        const ssize_t n = ::read(fd.get(), key.data() + nDone, size_t(nKeySize - nDone));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file became shorter after fstat(). The buffer is then only partly filled,
        // so key is meaningful only with Status::Ok.
        if (n <= 0)
            return Status::Damaged;
        nDone += n;
    }
    return Status::Ok;
}

Result<QByteArray> KeyFile::createOrAdopt(const QByteArray& key)
{
    const QString sFolder = configFolder();
    if (!ensurePrivateFolder(sFolder))
        return Failure{QStringLiteral("cannot make the private folder %1").arg(sFolder)};
    // Written whole under a private name, then linked into place: nobody ever reads half a key,
    // and link() refuses to replace a key another process made first.
    QByteArray sTemplate = QFile::encodeName(sFolder + QStringLiteral("/.password.key.XXXXXX"));
    Descriptor fd(::mkostemp(sTemplate.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return Failure{QStringLiteral("cannot write a key file in %1: %2").arg(sFolder, qt_error_string(errno))};
    const bool bWritten = ::fchmod(fd.get(), 0600) == 0 && writeAll(fd.get(), key);
    const QByteArray sPath = QFile::encodeName(path());
    const bool bLinked = bWritten && ::link(sTemplate.constData(), sPath.constData()) == 0;
    // errno belongs to link() only when the write succeeded, hence the test of bWritten.
    const bool bOther = bWritten && !bLinked && errno == EEXIST;
    // Taken before unlink(), which may overwrite errno.
    const QString sWhy = qt_error_string(errno);
    ::unlink(sTemplate.constData());
    if (bLinked)
        return key;
    QByteArray adopted;
    // Another process won the race: its key is returned, not the caller's, provided it has the
    // same size.
    if (bOther && read(adopted, int(key.size())) == Status::Ok)
        return adopted;
    return Failure{QStringLiteral("cannot keep the key in %1: %2")
                       .arg(path(), bOther ? QStringLiteral("the file there is not a key") : sWhy)};
}

void KeyFile::setAsideDamaged()
{
    const QString sPath = path();
    // QFile::rename does not overwrite, so an earlier copy has to go first; one damaged file is
    // kept at a time.
    QFile::remove(sPath + QStringLiteral(".damaged"));
    QFile::rename(sPath, sPath + QStringLiteral(".damaged"));
}

} // namespace zelto
