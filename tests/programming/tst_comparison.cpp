// The comparison report of a sheet against the device copy just read.

#include "ProgrammingFixtures.h"
#include "TestSupport.h"
#include "base/Modulo1.h"
#include "localization/LocGuru.h"
#include "programming/Comparison.h"
#include "programming/ProgrammingBlock.h"

#include <QtTest>

using namespace slx;

namespace {

// The comparison text uses carriage return (char 13) as its line end. The header is followed by a
// blank line, and the question sits between two returns.
const QString kCabecera = QString("               PC <-> SLX90") + QChar(13) + QChar(13);
const QString kPregunta =
    QString(QChar(13)) + "¿Desea reemplazar la programación existente por la recibida?" + QChar(13);

// The fixture reply for device 100123 is decoded as version "4.1". A failed decode yields a
// default copy instead of stopping the test, so that case shows up as differences.
ProgramacioRebuda copia100123()
{
    return DecodificaProgramacio(fixtures::respuesta(fixtures::bloque100123()), "4.1").value_or(ProgramacioRebuda{});
}

// The sheet of device 100123, with its intervals shared.
FitxaProgramacio fitxa()
{
    // publica() copies the sheet's intervals into shared state, as the comparison tests with
    // intervals expect.
    FitxaProgramacio f = fixtures::fitxa100123();
    fixtures::publica(f);
    return f;
}

} // namespace

class TestComparison : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Resetting modulo1 keeps shared arrays changed by one test out of the next.
    void init() { resetModulo1(); }

    void equalSheetShowsNothing()
    {
        FitxaProgramacio f = fitxa();
        // Sheet texts are compared as numbers, so "5" matches the device's Leq5s and "1.50"
        // matches 1.5.
        f.MaskTempsActLoc = "5"; // "05" and "5" are both Leq5s
        f.MaskOctava[0] = "1.50";
        // The flag starts true so the test shows that TextoComparacion clears it when nothing
        // differs.
        bool difiere = true;
        QCOMPARE(TextoComparacion(f, copia100123(), &difiere), kCabecera + QChar(13) + kPregunta);
        QVERIFY(!difiere);
    }

    void onlyTheLeqTimeDiffers()
    {
        FitxaProgramacio f = fitxa();
        ProgramacioRebuda c = copia100123();
        f.MaskTLeq = "30";
        c.TLeqAparato = 15;
        bool difiere = false;
        // A differing field gives "label: \tsheet <-> device", ending in a return. One more return
        // separates the list from the question.
        const QString esperado = kCabecera + "Tiempo de Leq: \t30 <-> 15" + QChar(13) + QChar(13) + kPregunta;
        QCOMPARE(TextoComparacion(f, c, &difiere), esperado);
        QVERIFY(difiere);
    }

    // The intervals compared are the sheet's own rows, whatever the shared arrays hold.
    void intervalsAreTheSheets()
    {
        FitxaProgramacio f = fitxa();
        ProgramacioRebuda c = copia100123();
        // Changing the shared array leaves the result equal. Changing the sheet's own row 2
        // reports interval 3, counted from 1 and padded to width 3 ("  3").
        modulo1().IntervalosInhabiles[0].DiaEmpieza = "01/01/01";
        bool difiere = true;
        TextoComparacion(f, c, &difiere);
        QVERIFY(!difiere);
        f.MatrizInhabil[2].HoraTermina = "10:00";
        QVERIFY(TextoComparacion(f, c, &difiere).contains(oLocGuru().GetS(81) + "\t  3" + QChar(13)));
        QVERIFY(difiere);
    }

    void everyLineInReportOrder()
    {
        FitxaProgramacio f = fitxa();
        ProgramacioRebuda c = copia100123();
        f.CheckCambioHora = true;
        c.CambioHoraAparato = 0;
        f.MaskTempsActLoc = "07";
        f.OptionVei = OpcionVei::No;
        c.IdiomaAparato = "English";
        c.MFastAparato = 100;
        f.CheckImpresion = true;
        // HorarioAparato is indexed [day][start or end] with day 0 as Sunday. An empty time shows
        // as "--:--", and start and end are joined by "-", hence "--:-----:--".
        c.HorarioAparato[1][1] = "01:00"; // Monday's end
        c.HorarioAparato[0][0] = "16:00"; // Sunday's start
        c.NivelDiaLocalAparato = 96;
        c.NivelDiaVecinoAparato = 36;
        c.HoraEmpiezaNocheAparato = "23:00";
        c.HoraTerminaNocheAparato = "07:00";
        c.NivelNocheLocalAparato = 91;
        c.NivelNocheVecinoAparato = 31;
        c.TiempoAtenuacionAparato = 0;
        c.RingsAparato = 4;
        c.CorreccionGlobalAparato = 0;
        c.OctavasAparato[1] = -2.5f;
        c.OctavasAparato[9] = 2.1f;
        // A date differing in interval 0 is listed as "  1", the last line before the question.
        c.InhabilDiaEmpiezaAparato[0] = "00/00/00";
        bool difiere = false;
        const QString cr(QChar(13));
        const QString esperado =
            kCabecera + "Cambio de hora:\tSí<->No" + cr + "Tipo de actuación(emisión):\tLeq7s <-> Leq5s" + cr +
            "Tipo de actuación(recepción):\t0 <-> Leq125ms" + cr + "Idioma: \tCatalà <-> English" + cr +
            "Límite LFmax: \t105 <-> 100" + cr + "Impresión continua: \tSí <-> No" + cr +
            "Sesión lunes: \t--:-----:-- <-> --:---01:00" + cr + "Sesión domingo: \t17:00-23:59 <-> 16:00-23:59" + cr +
            "Límite día(emisión): \t95 <-> 96" + cr + "Límite día(recepción): \t35 <-> 36" + cr +
            "Empieza horario noche: \t22:00 <-> 23:00" + cr + "Termina horario noche: \t08:00 <-> 07:00" + cr +
            "Límite noche(emisión): \t90 <-> 91" + cr + "Límite noche(recepción): \t30 <-> 31" + cr +
            "Tiempo atenuación: \t120 <-> 0" + cr + "Rings: \t2 <-> 4" + cr + "AVIR\tSí<->No" + cr +
            "Octava 31.5Hz: \t1.5 <-> -2.5" + cr + "Octava 8kHz: \t2 <-> 2.1" + cr +
            "Intervalos inhábiles diferentes:\t  1" + cr + kPregunta;
        QCOMPARE(TextoComparacion(f, c, &difiere), esperado);
        QVERIFY(difiere);
    }

    void printingLineShowsTheOtherWord()
    {
        FitxaProgramacio f = fitxa();
        ProgramacioRebuda c = copia100123();
        // A device value of 1 reads "Sí" against the sheet's "No".
        c.ImpresionAparato = 1;
        const QString texto = TextoComparacion(f, c);
        QVERIFY(texto.contains(QString("Impresión continua: \tNo <-> Sí") + QChar(13)));
    }

    // Each row changes one of the four interval columns: even columns hold dates, odd ones times.
    // Entries 4 and 16 are changed, listed from 1 as "  5  17".
    void everyTextOfAnIntervalCounts_data()
    {
        QTest::addColumn<int>("columna");
        QTest::newRow("start date") << 0;
        QTest::newRow("start time") << 1;
        QTest::newRow("end date") << 2;
        QTest::newRow("end time") << 3;
    }
    void everyTextOfAnIntervalCounts()
    {
        QFETCH(int, columna);
        FitxaProgramacio f = fitxa();
        ProgramacioRebuda c = copia100123();
        std::array<QString, 30> *campos[4] = {&c.InhabilDiaEmpiezaAparato, &c.InhabilHoraEmpiezaAparato,
                                              &c.InhabilDiaTerminaAparato, &c.InhabilHoraTerminaAparato};
        (*campos[columna])[4] = columna % 2 ? "12:00" : "05/05/09";
        (*campos[columna])[16] = columna % 2 ? "12:00" : "05/05/09";
        bool difiere = false;
        const QString texto = TextoComparacion(f, c, &difiere);
        QVERIFY(difiere);
        QCOMPARE(texto, kCabecera + "Intervalos inhábiles diferentes:\t  5  17" + QChar(13) + kPregunta);
    }

    void octavesCompareInTenths_data()
    {
        // Octaves are compared to the tenth. A comma decimal is accepted, 0.1 as a float still
        // matches "0.1", and an empty text differs.
        QTest::addColumn<QString>("hoja");
        QTest::addColumn<float>("aparato");
        QTest::addColumn<bool>("difiere");
        QTest::newRow("same") << "1.5" << 1.5f << false;
        QTest::newRow("comma") << "1,5" << 1.5f << false;
        QTest::newRow("a tenth the single cannot hold") << "0.1" << 0.1f << false;
        QTest::newRow("negative") << "-0.3" << -0.3f << false;
        QTest::newRow("one tenth apart") << "1.6" << 1.5f << true;
        QTest::newRow("not a number") << "" << 0.0f << true;
    }
    void octavesCompareInTenths()
    {
        QFETCH(QString, hoja);
        QFETCH(float, aparato);
        FitxaProgramacio f = fitxa();
        ProgramacioRebuda c = copia100123();
        // Sheet index i pairs with device index i + 1: sheet octave 3 is device octave 4, labelled
        // 250Hz, just as sheet 0 and device 1 are both 31.5Hz.
        f.MaskOctava[3] = hoja;
        c.OctavasAparato[4] = aparato;
        bool difiere = false;
        const QString texto = TextoComparacion(f, c, &difiere);
        QTEST(difiere, "difiere");
        if (difiere)
            QVERIFY(texto.contains("Octava 250Hz: \t" + hoja + " <-> "));
    }

    void globalCorrectionOnlyFromVersion4()
    {
        ProgramacioRebuda c = copia100123();
        c.CorreccionGlobalAparato = 1;
        FitxaProgramacio f = fitxa();
        f.CheckApliCorrecioGlobal = false;
        // With a sheet version of "3.3", no AVIR line is produced even though the values differ.
        // From "4.0" on it appears with the sheet's "No" first.
        f.MaskVersion = "3.3";
        QVERIFY(!TextoComparacion(f, c).contains("AVIR"));
        f.MaskVersion = "4.0";
        QVERIFY(TextoComparacion(f, c).contains("AVIR\tNo<->S"));
    }

    void actuationSecondsCompareAsPlainNumbers()
    {
        FitxaProgramacio f = fitxa();
        ProgramacioRebuda c = copia100123();
        f.OptionVei = OpcionVei::Leq1s;
        // "01" and the device's Leq1s count as the same number of seconds.
        f.MaskTempsActVei = "01";
        c.TipoActuacionVecinoAparato = "Leq1s";
        bool difiere = true;
        TextoComparacion(f, c, &difiere);
        QVERIFY(!difiere);
    }

    void labelsComeFromTheCatalogue()
    {
        // Numbers in the sheet that are not numbers are shown unchanged and differ.
        FitxaProgramacio f = fitxa();
        ProgramacioRebuda c = copia100123();
        f.MaskRings = "x";
        const QString texto = TextoComparacion(f, c);
        // The label is taken from catalogue entry 155. The sheet's "x" is shown unchanged against
        // the device's 2.
        QVERIFY(texto.contains(oLocGuru().GetS(155) + "\tx <-> 2" + QChar(13)));
    }
};

QTEST_GUILESS_MAIN(TestComparison)
#include "tst_comparison.moc"
