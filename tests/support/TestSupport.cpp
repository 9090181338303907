/*
 * Test helpers: each test gets its own data folder through the SLX90_HOME variable, a responder
 * answers message requests from a queue, window texts are checked against a language database, and
 * small files are built or edited. DataHome closes the shared database and resets module state
 * before it changes the variable, so nothing opened under the earlier folder is used in the new
 * one. Answers installs its responder when it is built and removes it when it goes.
 * ReadOnlyDatabase ties a named connection to the object's life, and missingTranslations uses one
 * for its lookups.
 */
#include "TestSupport.h"

#include "base/DataFolder.h"
#include "base/Database.h"
#include "base/Modulo1.h"

#include "localization/NativeCatalogue.h"
#include "widgets/Translatable.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

namespace slxtest {

// Keeps the caller's SLX90_HOME so the destructor can put it back. An empty saved value is treated
// as unset, so the destructor then unsets the variable.
DataHome::DataHome()
    : m_previous(qgetenv("SLX90_HOME"))
{
    slx::Database::close();
    slx::resetModulo1();
    qputenv("SLX90_HOME", m_dir.path().toLocal8Bit());
}

DataHome::~DataHome()
{
    // Runs before m_dir is destroyed, which happens after this body, so the connection to a file
    // in the temporary folder is closed before the folder goes.
    slx::Database::close();
    if (m_previous.isEmpty())
        qunsetenv("SLX90_HOME");
    else
        qputenv("SLX90_HOME", m_previous);
}

QString DataHome::file(const QString &name) const
{
    return QDir(m_dir.path()).filePath(name);
}

bool DataHome::seed()
{
    // A failed seed is reported as a warning with its message and returns false, so a test can
    // QVERIFY on it.
    const slx::Resultado<void> sembrada = slx::DataFolder::seed();
    if (!sembrada)
        qWarning("%s", qPrintable(sembrada.error().mensaje()));
    return sembrada.has_value();
}

bool DataHome::openDatabase()
{
    if (!seed())
        return false;
    const slx::Resultado<void> abierta = slx::Database::open();
    if (!abierta) {
        qWarning("%s", qPrintable(abierta.error().mensaje()));
        return false;
    }
    return true;
}

Answers::Answers()
{
    slx::ui::clearRequests();
    // Queued answers are taken first in, first out, whatever kind of request comes. After
    // then(vbNo).then(vbYes), the first request gets vbNo, the second vbYes, and later ones fall
    // to the defaults below. With an empty queue a request that is not a message gets an invalid
    // QVariant.
    slx::ui::setResponder([this](const slx::ui::Request &req) -> QVariant {
        if (!m_queue.isEmpty())
            return m_queue.takeFirst();
        if (req.kind != slx::ui::Kind::Message)
            return QVariant();
        // The first button of the set.
        switch (req.buttons) {
        case slx::ui::OkOnly:
        case slx::ui::OkCancel: return slx::ui::vbOK;
        case slx::ui::AbortRetryIgnore: return slx::ui::vbAbort;
        case slx::ui::RetryCancel: return slx::ui::vbRetry;
        case slx::ui::YesNoCancel:
        // Yes/No sets break out of the switch and get vbYes, their first button.
        case slx::ui::YesNo: break;
        }
        return slx::ui::vbYes;
    });
}

Answers::~Answers()
{
    // The responder is removed before the record is cleared, so no request from a later test
    // reaches this object's queue.
    slx::ui::setResponder(nullptr);
    slx::ui::clearRequests();
}

Answers &Answers::then(const QVariant &answer)
{
    m_queue.append(answer);
    return *this;
}

const QList<slx::ui::Request> &Answers::shown() const
{
    return slx::ui::requests();
}

QStringList Answers::texts() const
{
    QStringList out;
    for (const auto &r : slx::ui::requests())
        out << r.text;
    return out;
}

const QStringList &languageColumns()
{
    // The order and spelling matter twice: the strings name the data rows and are also read as
    // column names of LocGuru in missingTranslations.
    static const QStringList l = {QStringLiteral("Español"),  QStringLiteral("Català"),   QStringLiteral("English"),
                                  QStringLiteral("Deutsch"),  QStringLiteral("Français"), QStringLiteral("Italiano"),
                                  QStringLiteral("Português")};
    return l;
}

void addLanguageRows()
{
    QTest::addColumn<QString>("language");
    for (const QString &l : languageColumns())
        QTest::newRow(qPrintable(l)) << l;
}

ReadOnlyDatabase::ReadOnlyDatabase(const QString &path, const QString &connection)
    : m_connection(connection)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    // Read-only, so a check cannot change the file it inspects. A failed open is not reported
    // here; callers ask isOpen().
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    db.open();
}

ReadOnlyDatabase::~ReadOnlyDatabase()
{
    // Passing false fetches the connection without opening it again only to close it.
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlDatabase ReadOnlyDatabase::db() const
{
    return QSqlDatabase::database(m_connection, false);
}

QStringList missingTranslations(const QList<QWidget *> &windows, const QString &languageDb)
{
    QStringList texts;
    for (QWidget *window : windows) {
        QList<QWidget *> widgets = window->findChildren<QWidget *>();
        widgets.prepend(window);
        for (QWidget *w : widgets) {
            // Widgets whose Tag starts with '!' are left out, along with all of their texts.
            if (w->property("Tag").toString().startsWith(QLatin1Char('!')))
                continue;
            texts << w->windowTitle() << w->toolTip();
            if (auto *b = qobject_cast<QAbstractButton *>(w))
                texts << b->text();
            if (auto *l = qobject_cast<QLabel *>(w))
                texts << l->text();
            if (auto *g = qobject_cast<QGroupBox *>(w))
                texts << g->title();
            if (auto *t = qobject_cast<QTabWidget *>(w))
                for (int i = 0; i < t->count(); ++i)
                    texts << t->tabText(i);
            if (auto *c = dynamic_cast<slx::Translatable *>(w))
                texts << c->translatableTexts();
        }
    }
    // Blank captions and repeats are dropped, so each missing text is reported once.
    texts.removeAll(QString());
    texts.removeDuplicates();

    QStringList missing;
    const ReadOnlyDatabase language(languageDb, QStringLiteral("slxtest-language"));
    if (!language.isOpen())
        return {QStringLiteral("cannot open ") + languageDb};
    const QSqlDatabase db = language.db();
    for (const QString &t : texts) {
        bool catalogue = false;
        // A text matching any native catalogue string (1 to kNativeCount) counts as translated and
        // is not looked up.
        for (int n = 1; n <= slx::kNativeCount && !catalogue; ++n)
            catalogue = slx::GetNativeString(n, QString()) == t;
        if (catalogue)
            continue; // translated with the catalogue's texts
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT * FROM LocGuru WHERE Native = ?"));
        q.addBindValue(t);
        if (!q.exec() || !q.next()) {
            missing << t;
            continue;
        }
        // A row that exists but leaves a language blank is reported per language. For example,
        // "Salir" with an empty English column gives "Salir (English)".
        for (const QString &l : languageColumns())
            if (q.value(l).toString().isEmpty())
                missing << t + QStringLiteral(" (") + l + QLatin1Char(')');
    }
    return missing;
}

bool creaBaseSQLite(const QString &path, const QStringList &statements)
{
    // Removing the file first makes the statements run on a new, empty database.
    QFile::remove(path);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "test-create-sqlite");
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        for (const QString &sql : statements) {
            // A failed open, or a failed statement, stops the run and leaves ok false.
            if (!ok)
                break;
            ok = q.exec(sql);
            if (!ok)
                qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("test-create-sqlite");
    return ok;
}

QString fixture(const QString &relative)
{
    return QDir(QStringLiteral(SLX_FIXTURES_DIR)).filePath(relative);
}

QString sourceFile(const QString &relative)
{
    return QDir(QStringLiteral(SLX_SOURCE_DIR)).filePath(relative);
}

bool reemplazaEnFichero(const QString &path, const QString &desde, const QString &hasta)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(f.readAll());
    f.close();
    // Returning false when desde is absent lets a test notice a pattern that no longer matches.
    if (!text.contains(desde))
        return false;
    text.replace(desde, hasta);
    const QByteArray bytes = text.toUtf8();
    // True only when the whole text was written back after truncation.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

qint64 bytesLeidos()
{
    // The file exists only on Linux; elsewhere the result is -1.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &l : io.readAll().split('\n'))
        if (l.startsWith("rchar:"))
            return l.mid(6).trimmed().toLongLong();
    return -1;
}

void captura(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("SLX_TEST_SHOTS");
    if (folder.isEmpty() || !window)
        return;
    // mkpath creates missing parent folders too; grab renders the window without showing it on
    // screen.
    QDir().mkpath(folder);
    window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace slxtest
