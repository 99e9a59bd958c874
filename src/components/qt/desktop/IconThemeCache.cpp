#include "IconThemeCache.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QSet>
#include <QStringList>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
        const std::optional<quint32> entry = Entry(name);
        return entry && *entry == 0 && NoneArrivedSince(name);
    }

    // The cache as the toolkit trusts it: written after the theme folder and
    // after every folder it lists.
    bool UpToDate()
    {
        if (!m_valid)
            return false;
        if (!m_changed)
            m_changed = ChangedFolders();
        return *m_changed && (*m_changed)->isEmpty();
    }

    // The folders that hold an icon of this name, in the cache's order, each
    // with the kinds of file it has there; nothing if the cache is unclear.
    std::optional<QList<std::pair<QString, quint16>>> Images(const QByteArray& name)
    {
        const std::optional<quint32> entry = Entry(name);
        if (!entry)
            return std::nullopt;
        QList<std::pair<QString, quint16>> images;
        if (*entry == 0)
            return images;
        const quint32 folders = Read32(8);
        const quint32 folderCount = Read32(folders);
        const quint32 list = Read32(*entry + 8);
        const quint32 count = Read32(list);
        for (quint32 i = 0; m_ok && i < count && i < 1 << 16; ++i) {
            const quint16 folder = Read16(list + 4 + 8 * quint64(i));
            const quint16 flags = Read16(list + 6 + 8 * quint64(i));
            if (folder >= folderCount)
                return std::nullopt;
            const char* folderName = String(Read32(folders + 4 + 4 * quint64(folder)));
            if (!m_ok || !folderName)
                return std::nullopt;
            images.append({QString::fromUtf8(folderName), flags});
        }
        if (!m_ok)
            return std::nullopt;
        return images;
    }

    // The kinds of file an image has, as the cache marks them.
    static constexpr quint16 HasXpm = 1, HasSvg = 2, HasPng = 4;

private:
    // Where the cache's entry for this name lies: 0 where it has none (the
    // header is there), nothing where the cache is unclear.
    std::optional<quint32> Entry(const QByteArray& name)
    {
        if (!m_valid || name.isEmpty())
            return std::nullopt;
        quint32 hash = quint32(static_cast<signed char>(name[0]));
        for (qsizetype i = 1; i < name.size(); ++i)
            hash = (hash << 5) - hash + quint32(static_cast<signed char>(name[i]));
        const quint32 table = Read32(4);
        const quint32 buckets = Read32(table);
        if (!m_ok || buckets == 0)
            return std::nullopt;
        // A chain ends with an offset of all ones.
        quint32 entry = Read32(table + 4 + 4 * (hash % buckets));
        for (int steps = 0; m_ok && entry != 0xFFFFFFFF; ++steps) {
            const char* entryName = String(Read32(entry + 4));
            if (!m_ok || !entryName || steps > 1 << 20)
                return std::nullopt;
            if (name == entryName)
                return entry;
            entry = Read32(entry);
        }
        if (!m_ok)
            return std::nullopt;
        return 0;
    }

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
        const int theme = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (theme < 0)
            return std::nullopt;
        const quint32 folders = Read32(8);
        const quint32 count = Read32(folders);
        for (quint32 i = 0; i < count && m_ok; ++i) {
            const char* name = String(Read32(folders + 4 + 4 * i));
            if (!m_ok || !name)
                break;
            // Each folder by its name in the cache, beside the cache.
            struct stat info { };
            if (::fstatat(theme, name, &info, 0) == 0 && Before(m_time, info.st_mtim))
                changed.append(m_folder + QLatin1Char('/') + QString::fromUtf8(name));
        }
        ::close(theme);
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

// The largest theme index read; the largest of the desktops' own themes is a
// tenth of it.
constexpr qint64 MaxIndexBytes = 1 << 20;

// Each line of a theme index, until `take` answers false; false if the
// index cannot be read or a line was refused. An index that is no plain file
// (a device, a pipe) or larger than any theme's is left to the toolkit.
template <class Take> bool IndexLines(const QString& indexPath, Take take)
{
    QFile file(indexPath);
    struct stat info { };
    if (::stat(QFile::encodeName(indexPath).constData(), &info) != 0 || !S_ISREG(info.st_mode)
        || info.st_size > MaxIndexBytes || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray index = file.read(MaxIndexBytes + 1);
    if (index.size() > MaxIndexBytes)
        return false;
    for (qsizetype start = 0; start < index.size();) {
        qsizetype end = index.indexOf('\n', start);
        if (end < 0)
            end = index.size();
        const QByteArrayView line = QByteArrayView(index).sliced(start, end - start);
        start = end + 1;
        if (!take(line))
            return false;
    }
    return true;
}

// Adds the themes named on every Inherits line of a theme index. Reads more
// lines than the toolkit does (any group, any letter case), which only adds
// themes to check; false for a line it might read differently.
bool AddParents(const QString& indexPath, QStringList& themes)
{
    return IndexLines(indexPath, [&](QByteArrayView line) {
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            return true;
        const QByteArrayView key = line.first(equals).trimmed();
        if (key.contains('%') || key.contains('\\'))
            return false;
        if (key.size() < 8 || qstrnicmp(key.data() + key.size() - 8, "inherits", 8) != 0)
            return true;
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
        return true;
    });
}

// A folder of a theme as its index describes it.
struct ThemeFolder {
    int size = 0, scale = 1;
    QByteArray type;
};

// A plain number, or nothing.
std::optional<int> Number(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 6)
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Of the folders named, those a theme index describes as the toolkit reads
// it: a group with a Size other than 0, its Type and Scale as given or by
// default. Nothing where a line about one of them might read differently.
std::optional<std::vector<std::optional<ThemeFolder>>> ThemeFolders(
    const QString& indexPath, const std::vector<QByteArray>& names)
{
    struct Read {
        QByteArray size, type, scale;
        bool sized = false, typed = false, scaled = false;
    };
    std::vector<Read> read(names.size());
    // The groups of that name so far: a group may be given again, its keys added.
    std::vector<std::size_t> current;
    const bool clear = IndexLines(indexPath, [&](QByteArrayView untrimmed) {
        const QByteArrayView line = untrimmed.trimmed();
        if (line.isEmpty() || line.front() == ';' || line.front() == '#')
            return true;
        if (line.front() == '[') {
            if (line.back() != ']' || line.contains('%') || line.contains('\\'))
                return false;
            const QByteArrayView group = line.sliced(1, line.size() - 2);
            current.clear();
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (group == names[i])
                    current.push_back(i);
            }
            return true;
        }
        const qsizetype equals = line.indexOf('=');
        if (current.empty() || equals < 0)
            return true;
        const QByteArrayView key = line.first(equals).trimmed();
        const QByteArrayView value = line.sliced(equals + 1).trimmed();
        for (const std::size_t i : current) {
            if (key == "Size")
                read[i].size = value.toByteArray(), read[i].sized = true;
            else if (key == "Type")
                read[i].type = value.toByteArray(), read[i].typed = true;
            else if (key == "Scale")
                read[i].scale = value.toByteArray(), read[i].scaled = true;
        }
        return true;
    });
    if (!clear)
        return std::nullopt;
    std::vector<std::optional<ThemeFolder>> folders(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!read[i].sized)
            continue;
        const std::optional<int> size = Number(read[i].size);
        const std::optional<int> scale = read[i].scaled ? Number(read[i].scale) : 1;
        if (!size || !scale)
            return std::nullopt;
        if (*size != 0)
            folders[i] = ThemeFolder{*size, *scale, read[i].typed ? read[i].type : QByteArray("Threshold")};
    }
    return folders;
}

} // namespace

std::optional<QString> IconThemeCache::PngFor(const QString& iconName, int size)
{
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || iconName.isEmpty())
        return std::nullopt;
    QString folder;
    for (const QString& searchPath : QIcon::themeSearchPaths()) {
        const QString candidate = searchPath + QLatin1Char('/') + theme;
        if (!QFileInfo(candidate).isDir())
            continue;
        // Resources carry no cache; a theme in two places is looked up in both.
        if (searchPath.startsWith(QLatin1Char(':')) || !folder.isEmpty())
            return std::nullopt;
        folder = candidate;
    }
    if (folder.isEmpty())
        return std::nullopt;
    Cache cache(folder);
    if (!cache.UpToDate())
        return std::nullopt;
    const auto images = cache.Images(iconName.toUtf8());
    if (!images || images->isEmpty())
        return std::nullopt;
    std::vector<QByteArray> names;
    for (const auto& image : *images)
        names.push_back(image.first.toUtf8());
    const auto folders = ThemeFolders(folder + QLatin1String("/index.theme"), names);
    if (!folders)
        return std::nullopt;
    std::optional<std::pair<int, QString>> nearest;
    bool tied = false;
    for (qsizetype i = 0; i < images->size(); ++i) {
        const auto& [path, kinds] = (*images)[i];
        const std::optional<ThemeFolder>& described = (*folders)[std::size_t(i)];
        if (!described)
            continue; // a folder the index does not describe is passed over
        // A picture in another format, or in a folder of sizes or scales, is
        // one the toolkit may prefer.
        if (!(kinds & Cache::HasPng) || described->type != "Fixed" || described->scale != 1)
            return std::nullopt;
        const int distance = std::abs(described->size - size);
        if (!nearest || distance < std::abs(nearest->first - size)) {
            nearest = {described->size, path};
            tied = false;
        } else if (distance == std::abs(nearest->first - size)) {
            tied = true;
        }
    }
    // A smaller picture would be drawn larger, which the toolkit's ways differ on.
    if (!nearest || tied || nearest->first < size)
        return std::nullopt;
    const QString file = folder + QLatin1Char('/') + nearest->second + QLatin1Char('/') + iconName + QLatin1String(".png");
    if (!QFileInfo::exists(file))
        return std::nullopt;
    return file;
}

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
