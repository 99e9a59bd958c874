#include "IconThemeCache.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QSet>
#include <QStringList>

#include <cstring>
#include <optional>
#include <sys/stat.h>

namespace {

bool ModifiedAt(const QString& path, timespec& when)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    when = info.st_mtim;
    return true;
}

bool Before(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// The names the toolkit's lookup tries for one icon: the name, then the name
// cut at its last dash, again and again.
QList<QByteArray> LookupNames(const QString& iconName)
{
    QList<QByteArray> names;
    for (QString name = iconName; !name.isEmpty();) {
        names.append(name.toUtf8());
        const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
        if (dash < 0)
            break;
        name.truncate(dash);
    }
    return names;
}

// The icon cache a theme folder carries (the format its update tool writes,
// big-endian), read as cautiously as the toolkit reads it: any doubt makes
// the answer "may hold".
class Cache {
public:
    explicit Cache(const QString& folder)
        : m_folder(folder)
        , m_file(folder + QLatin1String("/icon-theme.cache"))
    {
        timespec folderTime{};
        if (!ModifiedAt(m_file.fileName(), m_time) || !ModifiedAt(folder, folderTime) || Before(m_time, folderTime)
            || !m_file.open(QIODevice::ReadOnly))
            return;
        m_size = quint64(m_file.size());
        if (m_size < 12)
            return;
        m_data = m_file.map(0, qint64(m_size));
        m_valid = m_data && Read16(0) == 1 && m_ok;
    }

    // Certain that the cache lists no icon of this name.
    bool Lacks(const QByteArray& name)
    {
        if (!m_valid || name.isEmpty())
            return false;
        quint32 hash = quint32(static_cast<signed char>(name[0]));
        for (qsizetype i = 1; i < name.size(); ++i)
            hash = (hash << 5) - hash + quint32(static_cast<signed char>(name[i]));
        const quint32 table = Read32(4);
        const quint32 buckets = Read32(table);
        if (!m_ok || buckets == 0)
            return false;
        // A chain ends with an offset of all ones.
        quint32 entry = Read32(table + 4 + 4 * (hash % buckets));
        for (int steps = 0; m_ok && entry != 0xFFFFFFFF; ++steps) {
            const char* entryName = String(Read32(entry + 4));
            if (!m_ok || !entryName || steps > 1 << 20)
                return false;
            if (name == entryName)
                return false;
            entry = Read32(entry);
        }
        return m_ok && NoneArrivedSince(name);
    }

private:
    // The name is in none of the folders that changed after the cache was
    // written: an installer that puts icons in without writing the cache
    // again leaves the rest of it true. Asked only when the cache does not
    // list the name, as a cache that lists it needs no trust.
    bool NoneArrivedSince(const QByteArray& name)
    {
        if (!m_changed)
            m_changed = ChangedFolders();
        if (!*m_changed)
            return false;
        for (const QString& folder : **m_changed) {
            for (const char* suffix : {".png", ".svg", ".xpm"}) {
                if (QFileInfo::exists(folder + QLatin1Char('/') + QString::fromUtf8(name) + QLatin1String(suffix)))
                    return false;
            }
        }
        return true;
    }

    // The folders the cache lists that changed after it, or none if the
    // cache cannot be read so far.
    std::optional<QStringList> ChangedFolders()
    {
        QStringList changed;
        const quint32 folders = Read32(8);
        const quint32 count = Read32(folders);
        for (quint32 i = 0; i < count && m_ok; ++i) {
            const char* name = String(Read32(folders + 4 + 4 * i));
            timespec time{};
            if (!m_ok || !name)
                return std::nullopt;
            const QString folder = m_folder + QLatin1Char('/') + QString::fromUtf8(name);
            if (!ModifiedAt(folder, time))
                continue;
            if (Before(m_time, time))
                changed.append(folder);
        }
        if (!m_ok)
            return std::nullopt;
        return changed;
    }

    quint16 Read16(quint64 offset)
    {
        if (offset + 2 > m_size || (offset & 1)) {
            m_ok = false;
            return 0;
        }
        return quint16(m_data[offset] << 8 | m_data[offset + 1]);
    }

    quint32 Read32(quint64 offset)
    {
        if (offset + 4 > m_size || (offset & 3)) {
            m_ok = false;
            return 0;
        }
        return quint32(m_data[offset]) << 24 | quint32(m_data[offset + 1]) << 16 | quint32(m_data[offset + 2]) << 8
            | quint32(m_data[offset + 3]);
    }

    // A terminated string inside the file, or null.
    const char* String(quint64 offset)
    {
        if (offset >= m_size || !std::memchr(m_data + offset, 0, m_size - offset)) {
            m_ok = false;
            return nullptr;
        }
        return reinterpret_cast<const char*>(m_data + offset);
    }

    QString m_folder;
    QFile m_file;
    timespec m_time{};
    const uchar* m_data = nullptr;
    quint64 m_size = 0;
    bool m_ok = true;
    bool m_valid = false;
    std::optional<std::optional<QStringList>> m_changed;
};

// Adds the themes named on every Inherits line of a theme index. Reads more
// lines than the toolkit does (any group, any letter case), which only adds
// themes to check; false for a line it might read differently.
bool AddParents(const QString& indexPath, QStringList& themes)
{
    QFile file(indexPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray index = file.readAll();
    for (qsizetype start = 0; start < index.size();) {
        qsizetype end = index.indexOf('\n', start);
        if (end < 0)
            end = index.size();
        const QByteArrayView line = QByteArrayView(index).sliced(start, end - start);
        start = end + 1;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArrayView key = line.first(equals).trimmed();
        if (key.contains('%') || key.contains('\\'))
            return false;
        if (key.size() < 8 || qstrnicmp(key.data() + key.size() - 8, "inherits", 8) != 0)
            continue;
        const QByteArrayView value = line.sliced(equals + 1).trimmed();
        for (const char special : {'"', '\\', '%', ';', '#'}) {
            if (value.contains(special))
                return false;
        }
        for (const QByteArray& parent : value.toByteArray().split(',')) {
            const QString name = QString::fromUtf8(parent.trimmed());
            if (!name.isEmpty())
                themes.append(name);
        }
    }
    return true;
}

} // namespace

bool IconThemeCache::MayHold(const QString& iconName)
{
    const QList<QByteArray> names = LookupNames(iconName);
    if (names.isEmpty())
        return true;

    for (const QString& folder : QIcon::fallbackSearchPaths()) {
        for (const QByteArray& name : names) {
            for (const char* suffix : {".png", ".svg", ".xpm"}) {
                if (QFileInfo::exists(folder + QLatin1Char('/') + QString::fromUtf8(name) + QLatin1String(suffix)))
                    return true;
            }
        }
    }

    const QStringList searchPaths = QIcon::themeSearchPaths();
    QStringList themes{QIcon::themeName(), QIcon::fallbackThemeName(), QStringLiteral("hicolor")};
    QSet<QString> seen;
    while (!themes.isEmpty()) {
        // The current theme first: where it holds the name, nothing else is read.
        const QString theme = themes.takeFirst().trimmed();
        if (theme.isEmpty() || seen.contains(theme))
            continue;
        seen.insert(theme);
        for (const QString& searchPath : searchPaths) {
            const QString folder = searchPath + QLatin1Char('/') + theme;
            if (searchPath.startsWith(QLatin1Char(':'))) {
                // Resources carry no cache.
                if (QFileInfo(folder).isDir())
                    return true;
                continue;
            }
            struct stat info { };
            if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
                continue;
            Cache cache(folder);
            for (const QByteArray& name : names) {
                if (!cache.Lacks(name))
                    return true;
            }
            const QString index = folder + QLatin1String("/index.theme");
            if (QFileInfo::exists(index) && !AddParents(index, themes))
                return true;
        }
    }
    return false;
}
