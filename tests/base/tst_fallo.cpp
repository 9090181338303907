// How a failure reads when a window shows it (Fallo::mensaje()): a text of the catalogue
// by its number, in the language open when it is shown, its detail kept apart; the
// program's own message as it was written, in the language open when it was made.

#include "TestSupport.h"
#include "base/DataFolder.h"
#include "base/Resultado.h"
#include "base/TextoPropio.h"
#include "localization/LocGuru.h"

#include <QtTest>
#include <memory>

using namespace slx;

class TestFallo : public QObject {
    Q_OBJECT
    std::unique_ptr<slxtest::DataHome> home;

    static bool abre(const QString &idioma)
    {
        return LocGuruP_BAS::SetupLanguage(DataFolder::file(QStringLiteral("Language.db")), idioma);
    }

private Q_SLOTS:
    void initTestCase()
    {
        home = std::make_unique<slxtest::DataHome>();
        QVERIFY(home->seed());
    }
    void cleanupTestCase() { home.reset(); }
    void cleanup() { oLocGuru().CloseLanguageDatabase(); }

    // A field's failure of the sheet: text 18 with the field as its detail.
    void catalogueTextInTheOpenLanguage_data()
    {
        QTest::addColumn<QString>("idioma");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("Spanish") << "Español" << "Fecha incorrecta";
        QTest::newRow("English") << "English" << "Invalid date";
        QTest::newRow("German") << "Deutsch" << "Ungültiges Datum";
    }
    void catalogueTextInTheOpenLanguage()
    {
        QFETCH(QString, idioma);
        QFETCH(QString, mensaje);
        // Made while another language is open: the text is the one open when it is shown.
        QVERIFY(abre(idioma == QStringLiteral("Deutsch") ? QStringLiteral("English") : QStringLiteral("Deutsch")));
        const Resultado<int> r = []() -> Resultado<int> { return fallo(18, QStringLiteral("MaskFecha")); }();
        QVERIFY(!r);
        QVERIFY(!r.error().empty());
        QVERIFY(abre(idioma));
        QCOMPARE(r.error().mensaje(), mensaje);
        QCOMPARE(r.error().mensaje(), oLocGuru().GetS(18));
        QCOMPARE(r.error().detail, QStringLiteral("MaskFecha"));
        QCOMPARE(r.error().texto, 18);
    }

    // The program's own message, translated when it is made, with its value filled in; it
    // wins over a text number, and a failure with neither reads empty.
    void ownMessage()
    {
        QVERIFY(abre(QStringLiteral("Deutsch")));
        const Resultado<> r = fallo(TextoPropio("The file %1 does not exist.").arg(QStringLiteral("/tmp/x.db")),
                                    QStringLiteral("/tmp/x.db"));
        QVERIFY(!r);
        QCOMPARE(r.error().mensaje(), QStringLiteral("Die Datei /tmp/x.db existiert nicht."));
        QCOMPARE(r.error().detail, QStringLiteral("/tmp/x.db"));
        QVERIFY(abre(QStringLiteral("English")));
        QCOMPARE(r.error().mensaje(), QStringLiteral("Die Datei /tmp/x.db existiert nicht."));

        const Fallo ambos{62, TextoPropio("The database is not open."), {}};
        QCOMPARE(ambos.mensaje(), QStringLiteral("The database is not open."));
        QVERIFY(Fallo{}.empty());
        QCOMPARE(Fallo{}.mensaje(), QString());
        const Fallo soloDetalle{0, {}, QStringLiteral("detail alone")};
        QCOMPARE(soloDetalle.mensaje(), QString());
    }
};

QTEST_MAIN(TestFallo)
#include "tst_fallo.moc"
