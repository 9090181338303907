// The write-ahead log beside an SQLite source, read as SQLite reads it: real logs written
// by SQLite at run time, then cut, flipped and overwritten; every one is read to its end
// without a fault (the sanitizer build runs the same table).

#include "FicherosDanados.h"
#include "TestSupport.h"
#include "import/DiarioWal.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace slx;
using namespace slx::fusion;
using Estado = LecturaDiario::Estado;

Q_DECLARE_METATYPE(LecturaDiario::Estado)

namespace {

LecturaDiario leeBytes(QByteArray bytes)
{
    QBuffer b(&bytes);
    b.open(QIODevice::ReadOnly);
    return leeDiarioWal(b);
}

quint32 u32(const QByteArray &d, qsizetype o)
{
    return (quint32(quint8(d[o])) << 24) | (quint32(quint8(d[o + 1])) << 16) | (quint32(quint8(d[o + 2])) << 8) |
           quint32(quint8(d[o + 3]));
}

QByteArray conBit(QByteArray d, qsizetype o, int bit = 0)
{
    if (o < 0)
        o += d.size();
    d[o] = char(quint8(d[o]) ^ (1u << bit));
    return d;
}

// Statements run on one connection to a new database at path (pages of 1 KiB, WAL mode, no
// automatic checkpoint); the log is copied after statement `copiaTras` of sql (the last one
// when -1), while the connection still holds it.
QByteArray diarioDe(const QString &path, const QStringList &sql, int copiaTras = -1)
{
    QByteArray out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "log-writer");
        db.setDatabaseName(path);
        if (!db.open())
            return {};
        QSqlQuery q(db);
        const QStringList previas = {"PRAGMA page_size = 1024", "PRAGMA journal_mode=WAL",
                                     "PRAGMA wal_autocheckpoint=0"};
        const QStringList todas = previas + sql;
        const int corte = int(previas.size()) + (copiaTras < 0 ? int(sql.size()) - 1 : copiaTras);
        for (int i = 0; i < todas.size(); ++i) {
            if (!q.exec(todas[i]))
                qWarning("%s: %s", qPrintable(todas[i]), qPrintable(q.lastError().text()));
            while (q.next()) {
            }
            if (i == corte)
                out = slxtest::leeFichero(path + "-wal");
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("log-writer");
    return out;
}

QString filas(int desde, int n)
{
    return "WITH RECURSIVE n(i) AS (SELECT " + QString::number(desde) + " UNION ALL SELECT i + 1 FROM n WHERE i < " +
           QString::number(desde + n - 1) + ") INSERT INTO t SELECT i, printf('%.*c', 200, 'x') FROM n";
}

} // namespace

class TestDiarioWal : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QByteArray m_una;          // one transaction of several frames
    QByteArray m_dos;          // two transactions
    QByteArray m_generaciones; // a restarted log: one frame of the new generation, the old ones after it
    QByteArray m_abierta;      // copied in the middle of a transaction that spilled its pages into it
    int m_pagina = 0;

    // The frames of the restarted log's current generation (its header's salts).
    int nuevas() const
    {
        const qint64 trama = 24 + m_pagina;
        int n = 0;
        while (32 + (n + 1) * trama <= m_generaciones.size() &&
               u32(m_generaciones, 32 + n * trama + 8) == u32(m_generaciones, 16) &&
               u32(m_generaciones, 32 + n * trama + 12) == u32(m_generaciones, 20))
            ++n;
        return n;
    }

    // Each commit frame of a log, as the count of frames up to it and with it.
    QList<int> commits(const QByteArray &d) const
    {
        const qint64 trama = 24 + m_pagina;
        QList<int> out;
        for (int i = 0; 32 + (i + 1) * trama <= d.size(); ++i)
            if (u32(d, 32 + i * trama + 4) != 0)
                out << i + 1;
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_pagina = 1024;
        const QString esquema = "CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT)";
        m_una = diarioDe(m_dir.filePath("una.db"),
                         {esquema, "PRAGMA wal_checkpoint(TRUNCATE)", "BEGIN", filas(0, 40), "COMMIT"});
        m_dos = diarioDe(m_dir.filePath("dos.db"),
                         {esquema, "PRAGMA wal_checkpoint(TRUNCATE)", filas(0, 20), filas(100, 40)});
        m_generaciones =
            diarioDe(m_dir.filePath("generaciones.db"),
                     {esquema, filas(0, 60), "PRAGMA wal_checkpoint(PASSIVE)", "INSERT INTO t VALUES (1000, 'y')"});
        m_abierta = diarioDe(
            m_dir.filePath("abierta.db"),
            {esquema, "PRAGMA wal_checkpoint(TRUNCATE)", "PRAGMA cache_size = 10", "BEGIN", filas(0, 3000), "ROLLBACK"},
            4);
        const qint64 trama = 24 + m_pagina;
        for (const QByteArray *d : {&m_una, &m_dos, &m_generaciones, &m_abierta})
            QVERIFY2(d->size() > 32 + 2 * trama && (d->size() - 32) % trama == 0,
                     qPrintable(QString::number(d->size())));
        // The logs are what the cases say they are: frames of the old generation after the
        // restarted one, and no commit frame in the open transaction's.
        QVERIFY(nuevas() > 0 && 32 + nuevas() * trama < m_generaciones.size());
        for (qint64 o = 32; o < m_abierta.size(); o += trama)
            QCOMPARE(u32(m_abierta, o + 4), 0u);
    }

    void logsReadAsSQLiteReadsThem_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Estado>("estado");
        QTest::addColumn<int>("leidas");
        const qint64 trama = 24 + m_pagina;
        const int tramas = int((m_una.size() - 32) / trama);
        const int tramasDos = int((m_dos.size() - 32) / trama);
        int primera = 0; // the frames of the first of the two transactions
        for (int i = 0; i < tramasDos && !primera; ++i)
            if (u32(m_dos, 32 + i * trama + 4) != 0)
                primera = i + 1;
        QVERIFY(primera > 0 && primera < tramasDos);

        QTest::newRow("no bytes") << QByteArray() << Estado::SinDiario << 0;
        QTest::newRow("one transaction") << m_una << Estado::Entero << tramas;
        QTest::newRow("two transactions") << m_dos << Estado::Entero << tramasDos;
        QTest::newRow("the header alone") << m_una.left(32) << Estado::Entero << 0;
        QTest::newRow("a restarted log, the older generation after it") << m_generaciones << Estado::Entero << nuevas();
        // Not a log SQLite reads: nothing of it is replayed.
        QTest::newRow("one byte") << m_una.left(1) << Estado::Ajeno << 0;
        QTest::newRow("the header cut short") << m_una.left(31) << Estado::Ajeno << 0;
        QTest::newRow("a bit of the magic number") << conBit(m_una, 1) << Estado::Ajeno << 0;
        QTest::newRow("the other byte order") << conBit(m_una, 3) << Estado::Ajeno << 0;
        QTest::newRow("a bit of the version") << conBit(m_una, 7) << Estado::Ajeno << 0;
        QTest::newRow("a page size of 1025") << conBit(m_una, 11) << Estado::Ajeno << 0;
        QTest::newRow("a page size of 256") << conBit(conBit(m_una, 10, 2), 10, 0) << Estado::Ajeno << 0;
        QTest::newRow("a bit of the checkpoint sequence") << conBit(m_una, 15) << Estado::Ajeno << 0;
        QTest::newRow("a bit of the header's salt") << conBit(m_una, 17) << Estado::Ajeno << 0;
        QTest::newRow("a bit of the header's checksum") << conBit(m_una, 31, 7) << Estado::Ajeno << 0;
        QTest::newRow("text") << QByteArray("this is not a log, only text long enough to hold a header")
                              << Estado::Ajeno << 0;
        QTest::newRow("zeros") << QByteArray(8192, '\0') << Estado::Ajeno << 0;
        QTest::newRow("a database file") << slxtest::leeFichero(m_dir.filePath("una.db")) << Estado::Ajeno << 0;
        // Frames of the current generation that SQLite does not replay.
        QTest::newRow("a bit of the last frame's page") << conBit(m_una, -m_pagina / 2) << Estado::Danado << 0;
        QTest::newRow("a bit of the first frame's page") << conBit(m_una, 32 + 24 + 7) << Estado::Danado << 0;
        QTest::newRow("a bit of the last frame's commit size") << conBit(m_una, -trama + 7) << Estado::Danado << 0;
        QTest::newRow("a bit of the last frame's salt-1") << conBit(m_una, -trama + 11) << Estado::Danado << 0;
        QTest::newRow("a bit of the last frame's salt-2") << conBit(m_una, -trama + 15) << Estado::Danado << 0;
        QTest::newRow("a bit of the last frame's checksum") << conBit(m_una, -trama + 23) << Estado::Danado << 0;
        QTest::newRow("a bit of the second transaction") << conBit(m_dos, -m_pagina / 2) << Estado::Danado << primera;
        QTest::newRow("cut inside the last frame") << m_una.left(m_una.size() - 100) << Estado::Danado << 0;
        QTest::newRow("cut before the last frame's salts")
            << m_una.left(m_una.size() - trama + 10) << Estado::Danado << 0;
        QTest::newRow("cut at a frame's end, before the commit")
            << m_una.left(m_una.size() - trama) << Estado::Danado << 0;
        QTest::newRow("a frame's place zeroed (a bad sector)")
            << QByteArray(m_una).replace(32 + trama, trama, QByteArray(trama, '\0')) << Estado::Danado << 0;
        QTest::newRow("the older generation's first frame zeroed")
            << QByteArray(m_generaciones).replace(32 + nuevas() * trama, trama, QByteArray(trama, '\0'))
            << Estado::Entero << nuevas();
        QTest::newRow("a transaction left open") << m_abierta << Estado::Danado << 0;
        QTest::newRow("the log twice") << m_una + m_una.mid(32) << Estado::Danado << tramas;
    }
    void logsReadAsSQLiteReadsThem()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Estado, estado);
        QFETCH(int, leidas);
        const LecturaDiario l = leeBytes(bytes);
        QCOMPARE(l.estado, estado);
        QCOMPARE(int(l.tramasLeidas), leidas);
        QCOMPARE(l.entero(), estado == Estado::SinDiario || estado == Estado::Entero);
        QCOMPARE(l.tramasPerdidas > 0, estado == Estado::Danado);
        QCOMPARE(l.dano("x.db-wal").isEmpty(), l.entero());
        if (!l.entero())
            QVERIFY(l.dano("x.db-wal").contains("x.db-wal"));
    }

    // Past the last commit frame SQLite replays, a frame of the current generation is a loss
    // whichever of its parts is damaged: its salts (which its checksum does not cover), its
    // page, or a cut; one of an older generation is none. Most cases damage the last of two
    // transactions, so that SQLite replays the first.
    void framesPastTheReplayedRun_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("leidas");
        QTest::addColumn<int>("perdidas");
        const qint64 trama = 24 + m_pagina;
        const auto en = [&](int i) { return 32 + i * trama; }; // where frame i (from 0) starts
        const QList<int> dos = commits(m_dos);
        QCOMPARE(dos.size(), 2);
        const int primera = dos.first();
        const int ultimas = dos.last() - primera; // the frames of the last transaction
        QVERIFY(ultimas >= 2 && ultimas != primera);
        const qint64 commit = en(dos.last() - 1);
        // Both salts of each frame of the last transaction changed by f, from its frame `desde`.
        const auto sales = [&](auto f, int desde = 0) {
            QByteArray d = m_dos;
            for (int i = primera + desde; i < dos.last(); ++i)
                f(d, en(i));
            return d;
        };
        const auto unBit = [](QByteArray &d, qint64 o) { d = conBit(conBit(d, o + 8, 3), o + 12, 5); };

        QTest::newRow("whole") << m_dos << dos.last() << 0;
        QTest::newRow("a bit of both salts of each frame") << sales(unBit) << primera << ultimas;
        QTest::newRow("both salts of each frame zeroed")
            << sales([](QByteArray &d, qint64 o) { d.replace(o + 8, 8, QByteArray(8, '\0')); }) << primera << ultimas;
        // The chain is carried through the frames that carry the salts...
        QTest::newRow("a bit of both salts of the commit frame")
            << conBit(conBit(m_dos, commit + 8), commit + 12) << primera << ultimas;
        // ... and on from the checksum a frame holds, when its page is what is damaged.
        QTest::newRow("a bit of the first frame's page, of both salts of the others")
            << conBit(sales(unBit, 1), en(primera) + 24 + 100) << primera << ultimas;
        // One salt intact: the frame is told by it, whether its checksum runs on or not.
        QTest::newRow("a bit of the commit frame's salt-1") << conBit(m_dos, commit + 8, 6) << primera << ultimas;
        QTest::newRow("a bit of the commit frame's salt-1 and of its page")
            << conBit(conBit(m_dos, commit + 8, 6), commit + 24 + 100) << primera << ultimas;
        QTest::newRow("a bit of the commit frame's salt-2 and of its page")
            << conBit(conBit(m_dos, commit + 12, 6), commit + 24 + 100) << primera << ultimas;
        QTest::newRow("a bit of the commit frame's salt-1, the log cut inside its page")
            << conBit(m_dos, commit + 8, 6).left(commit + 24 + 100) << primera << ultimas;
        // A restarted log: its last frame's page damaged, the older generation after it.
        const int n = nuevas();
        const QList<int> antes = commits(m_generaciones.left(en(n - 1)));
        const int leidas = antes.isEmpty() ? 0 : antes.last();
        QTest::newRow("a bit of a restarted log's last page, the older generation after it")
            << conBit(m_generaciones, en(n - 1) + 24 + 100) << leidas << n - leidas;
    }
    void framesPastTheReplayedRun()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, leidas);
        QFETCH(int, perdidas);
        const LecturaDiario l = leeBytes(bytes);
        QCOMPARE(l.estado, perdidas ? Estado::Danado : Estado::Entero);
        QCOMPARE(int(l.tramasLeidas), leidas);
        QCOMPARE(int(l.tramasPerdidas), perdidas);
        // The message gives the count of pages lost.
        if (perdidas)
            QVERIFY2(l.dano("x.db-wal").contains(QString(" holds %1 pages ").arg(perdidas)),
                     qPrintable(l.dano("x.db-wal")));
    }

    // Every bit of a log of one transaction counts: changed, none of it is whole.
    void everyBitOfALogCounts()
    {
        for (qsizetype o = 0; o < m_una.size(); o += 7) {
            const LecturaDiario l = leeBytes(conBit(m_una, o, int(o % 8)));
            QVERIFY2(!l.entero(), qPrintable(QString("byte %1").arg(o)));
            QCOMPARE(l.tramasLeidas, qint64(0));
        }
    }

    // A copy of it cut anywhere but at its end is not whole either (cut right after its
    // header, nothing of it is left to tell: the table's "the header alone").
    void everyCutOfALogCounts()
    {
        for (qsizetype n = 1; n < m_una.size(); n += 5) {
            const LecturaDiario l = leeBytes(m_una.left(n));
            QVERIFY2(!l.entero(), qPrintable(QString("%1 bytes").arg(n)));
        }
        QVERIFY(leeBytes(m_una).entero());
    }

    // Random bytes after a sound header are read to their end without a fault: SQLite
    // replays none of them, and they are a loss once they carry the header's salts.
    void noiseAfterAHeader()
    {
        QRandomGenerator azar(90);
        const qint64 trama = 24 + m_pagina;
        for (int i = 0; i < 300; ++i) {
            QByteArray d = m_una.left(32);
            QByteArray ruido(int(azar.bounded(1, int(3 * trama))), Qt::Uninitialized);
            for (char &c : ruido)
                c = char(azar.bounded(256));
            d += ruido;
            QCOMPARE(leeBytes(d).tramasLeidas, qint64(0));
            if (d.size() >= 32 + 16) {
                d.replace(32 + 8, 8, m_una.mid(16, 8));
                const LecturaDiario l = leeBytes(d);
                QCOMPARE(l.estado, Estado::Danado);
                QCOMPARE(l.tramasLeidas, qint64(0));
            }
        }
    }

    // The log beside a file: none when missing or empty; anything under its name that is not
    // a file SQLite reads as a log is not a whole one, and nothing waits on a pipe.
    void logBesideAFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Estado>("estado");
        QTest::newRow("missing") << "missing" << Estado::SinDiario;
        QTest::newRow("empty") << "empty" << Estado::SinDiario;
        QTest::newRow("a whole log") << "log" << Estado::Entero;
        QTest::newRow("a folder") << "folder" << Estado::Ajeno;
        QTest::newRow("a pipe") << "pipe" << Estado::Ajeno;
    }
    void logBesideAFile()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString base = dir.filePath("copy.db");
        const QString log = base + "-wal";
        if (kind == "empty")
            QFile(log).open(QIODevice::WriteOnly);
        else if (kind == "log") {
            QFile f(log);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(m_una);
        } else if (kind == "folder")
            QVERIFY(QDir(dir.path()).mkdir("copy.db-wal"));
        else if (kind == "pipe")
            QCOMPARE(mkfifo(QFile::encodeName(log).constData(), 0600), 0);
        QTEST(leeDiarioWalDe(base).estado, "estado");
    }
};

QTEST_GUILESS_MAIN(TestDiarioWal)
#include "tst_diariowal.moc"
