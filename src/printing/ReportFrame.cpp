/*
 * Prepares and fills the frame shared by the print-outs: the disabled-interval memo, storing it in
 * the first Configuracion row, reading the device's Programacion row, and filling a loaded report.
 * kRotulos ties each caption field, per sub-report, to a text number. rellena walks that table in
 * fixed runs by position, between the value fields, then adds the captions of the report's list.
 * Every field and sub-report lookup goes through hallado, which throws FaltaNombre at the first
 * missing name, and rellenaMarco turns that throw into a failure. camposMarco builds its names
 * from the same tables, so it matches what the filling looks up.
 */
#include "printing/ReportFrame.h"

#include "base/Firmware.h"
#include "base/TextFormats.h"
#include "base/TextoPropio.h"
#include "printing/ReportEngine.h"
#include "printing/ReportFormats.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace slx::marco {

namespace {

// Positions matter: rellena reads positions 0 to 47 as fixed runs, which all have lista Ninguna.
// Entries from position 48 on are chosen by their lista field instead. A new frame caption must go
// inside the right run, or the runs in rellena must be moved with it.
const Rotulo kRotulos[] = {
    {"Esborrats", "TFecha", 16, true, Lista::Ninguna},
    {"Esborrats", "THora", 17, true, Lista::Ninguna},
    {"Reprogramacions", "TFecha", 16, true, Lista::Ninguna},
    {"Reprogramacions", "THora", 17, true, Lista::Ninguna},
    {"FinBateria", "TFecha", 16, true, Lista::Ninguna},
    {"FinBateria", "THora", 17, true, Lista::Ninguna},
    {"", "TReprog", 126, true, Lista::Ninguna},
    {"", "TBorrados", 127, true, Lista::Ninguna},
    {"", "TFinBateria", 141, true, Lista::Ninguna},
    {"", "TIntervalos", 128, true, Lista::Ninguna},
    {"", "TNotas", 129, false, Lista::Ninguna},
    {"", "TContadoresTot", 121, false, Lista::Ninguna},
    {"", "TSobrepasadas", 122, true, Lista::Ninguna},
    {"", "TPasadasVei", 123, true, Lista::Ninguna},
    {"", "TSensorInact", 124, false, Lista::Ninguna},
    {"", "TBorrados2", 125, false, Lista::Ninguna},
    {"", "TOctavas", 117, true, Lista::Ninguna},
    // SOctava31,5Hz here
    {"", "TSesiones", 116, true, Lista::Ninguna},
    {"", "TLunes", 70, true, Lista::Ninguna},
    {"", "TMartes", 71, true, Lista::Ninguna},
    {"", "TMiercoles", 72, true, Lista::Ninguna},
    {"", "TJueves", 73, true, Lista::Ninguna},
    {"", "TViernes", 74, true, Lista::Ninguna},
    {"", "TSabado", 75, true, Lista::Ninguna},
    {"", "TDomingo", 76, true, Lista::Ninguna},
    {"", "TIdioma", 1, false, Lista::Ninguna},
    {"", "TCambioHora", 90, false, Lista::Ninguna},
    {"", "TTempsLeq", 10, false, Lista::Ninguna},
    {"", "TMFast", 77, false, Lista::Ninguna},
    {"", "TTiempoAten", 80, true, Lista::Ninguna},
    {"", "TipAct", 118, false, Lista::Ninguna},
    {"", "TipActVei", 119, false, Lista::Ninguna},
    {"", "NumeroRings", 130, false, Lista::Ninguna},
    // CambioHora, TipusActuacio, TCMI and CMI here
    {"", "Normativa", 113, true, Lista::Ninguna},
    {"", "THorarioNoche", 99, true, Lista::Ninguna},
    {"", "THorarioDia", 98, true, Lista::Ninguna},
    {"", "TNivelNoche", 114, true, Lista::Ninguna},
    {"", "TNivelNitVei", 115, true, Lista::Ninguna},
    {"", "TNivelDia", 114, true, Lista::Ninguna},
    {"", "TNivelDiaVei", 115, true, Lista::Ninguna},
    {"", "TNSerie", 2, false, Lista::Ninguna},
    {"", "TContacto", 5, false, Lista::Ninguna},
    {"", "TLocal", 6, false, Lista::Ninguna},
    {"", "TVersion", 3, false, Lista::Ninguna},
    {"", "TFecha", 4, false, Lista::Ninguna},
    {"", "TDireccion", 7, false, Lista::Ninguna},
    {"", "TPoblacion", 8, false, Lista::Ninguna},
    {"", "TTelefono", 9, false, Lista::Ninguna},
    // The list of Leq intervals.
    {"", "TIntervalosLeq", 131, true, Lista::Intervalos},
    {kListaIntervalos, "LabelEmision", 132, true, Lista::Intervalos},
    {kListaIntervalos, "LabelRecepcion", 133, true, Lista::Intervalos},
    {kListaIntervalos, "LabelPasadas", 134, true, Lista::Intervalos},
    {kListaIntervalos, "LabelReprogramacion", 135, true, Lista::Intervalos},
    {kListaIntervalos, "LabelLineaInsuficiente", 136, true, Lista::Intervalos},
    {kListaIntervalos, "LabelENA", 137, true, Lista::Intervalos},
    {kListaIntervalos, "LabelPasadas1", 122, true, Lista::Intervalos},
    {kListaIntervalos, "LabelPasadas2", 123, true, Lista::Intervalos},
    {kListaIntervalos, "LabelSensorInactivo", 124, false, Lista::Intervalos},
    {kListaIntervalos, "LabelDesconexiones", 138, true, Lista::Intervalos},
    {kListaIntervalos, "LabelDNA", 139, true, Lista::Intervalos},
    // The list of sessions.
    {"", "TRegistrosSesion", 142, true, Lista::Sesiones},
    {kListaSesiones, "LabelPasadas", 134, true, Lista::Sesiones},
    {kListaSesiones, "LabelPasadas1", 122, true, Lista::Sesiones},
    {kListaSesiones, "LabelPasadas2", 123, true, Lista::Sesiones},
    {kListaSesiones, "LabelSensorInactivo", 124, false, Lista::Sesiones},
    {kListaSesiones, "LabelDesconexiones", 138, true, Lista::Sesiones},
    {kListaSesiones, "LabelTiempoAtenuacion", 80, true, Lista::Sesiones},
    {kListaSesiones, "LabelSesion", 100, true, Lista::Sesiones},
    {kListaSesiones, "LabelLDE", 102, true, Lista::Sesiones},
    {kListaSesiones, "LabelLDR", 103, true, Lista::Sesiones},
    {kListaSesiones, "LabelLNE", 104, true, Lista::Sesiones},
    {kListaSesiones, "LabelLNR", 105, true, Lista::Sesiones},
    {kListaSesiones, "LabelNoche", 99, true, Lista::Sesiones},
};

// The fixed runs read positions up to 47, so the table has to reach past them.
static_assert(std::size(kRotulos) > 48);

// Pairs each event sub-report with the table its records come from; both rellena and camposMarco
// iterate over it.
struct Evento {
    const char *subinforme;
    const char *tabla;
};
// In the order their data sources are set.
const Evento kEventos[] = {
    {"Reprogramacions", "DiaReprogramado"}, {"Esborrats", "DiaBorrado"}, {"FinBateria", "DiaFinalBateria"}};

// The first Configuracion row: the lowest rowid.
const char *const kPrimeraConfiguracion = "SELECT rowid, \"TUsuario\" FROM \"Configuracion\" ORDER BY rowid LIMIT 1";

// A null value reads as false, and so does a value that converts to the integer 0.
bool esTrue(const QVariant &v)
{
    return !v.isNull() && v.toLongLong() != 0;
}

// A name the layout lacks stops the filling; rellenaMarco returns it as its failure.
struct FaltaNombre {
    // Carries the description of the failed lookup out of rellena, up to the catch in
    // rellenaMarco.
    Fallo fallo;
};

// Unwraps twice, once for the result and once for the pointer. A failed lookup throws instead of
// returning, so the fill code can chain lookups without checking each one.
template <class T> T &hallado(Resultado<T *> r)
{
    if (!r)
        throw FaltaNombre{r.error()};
    return **r;
}

CampoInforme &campoDe(Informe &informe, const QString &nombre)
{
    return hallado(informe.campo(nombre));
}

Informe &subinformeDe(Informe &informe, const QString &nombre)
{
    return hallado(informe.subinforme(nombre));
}

} // namespace

// A view of the static table; it stays valid for the whole run.
std::span<const Rotulo> rotulos()
{
    return kRotulos;
}

QString memoInhabiles(std::span<const FilaInhabil> intervalos)
{
    QString memo;
    int k = 0;
    // Only the first 30 slots are read; any slots after them never reach the memo.
    const size_t n = std::min<size_t>(30, intervalos.size());
    for (size_t i = 0; i < n; ++i) {
        const FilaInhabil &fila = intervalos[i];
        // An unused slot is skipped, but it still uses up its number. The numbers come from the
        // position i, not from the count k.
        if (fila.DiaEmpieza == QLatin1String("00/00/00"))
            continue;
        memo += QStringLiteral("%1 - %2 %3 <-> %4 %5")
                    .arg(int(i + 1), 2, 10, QLatin1Char('0'))
                    .arg(fila.DiaEmpieza, fila.HoraEmpieza, fila.DiaTermina, fila.HoraTermina);
        // Example: if slots 1 and 3 are used, the memo is "01 - …" then "     ,     " then "03 -
        // …" then "\r". A separator is added after every entry, the last one included.
        memo += k % 2 == 0 ? QStringLiteral("     ,     ") : QStringLiteral("\r");
        ++k;
    }
    // k counts the entries written, so a sheet whose 30 slots are all unused gives the single
    // blank.
    return k == 0 ? QStringLiteral(" ") : memo;
}

Resultado<QString> grabaMemo(QSqlDatabase db, const QString &memo)
{
    QSqlQuery q(db);
    // The first row is picked by the lowest rowid. Its rowid is kept so that the update writes
    // only that row.
    if (!q.exec(QString::fromLatin1(kPrimeraConfiguracion)))
        return fallo(q.lastError().text());
    if (!q.next())
        return fallo(TextoPropio("The settings row of the table Configuracion is missing."));
    const qint64 fila = q.value(0).toLongLong();
    // A null TUsuario becomes an empty string, never the text of a null value.
    const QString usuario = q.value(1).isNull() ? QString() : q.value(1).toString();
    // Releases the select's result before the update runs on the same connection.
    q.finish();
    QSqlQuery u(db);
    u.prepare(QStringLiteral("UPDATE \"Configuracion\" SET \"Memo\" = ? WHERE rowid = ?"));
    u.addBindValue(memo);
    u.addBindValue(fila);
    if (!u.exec())
        return fallo(u.lastError().text());
    return usuario;
}

Resultado<FilaAparato> leeFilaAparato(QSqlDatabase db, qint32 serial)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT \"DFechaTotales\", \"THoraTotales\", \"SOctava31,5Hz\", \"BoCambioHora\", "
                             "\"TTipoActuacionVecino\", \"CMI\" FROM \"Programacion\" WHERE \"LNumeroSerie\" = ?"));
    q.addBindValue(serial);
    if (!q.exec())
        return fallo(q.lastError().text());
    // Only the first matching row is read, even if the serial number appears more than once.
    if (!q.next())
        return fallo(TextoPropio("The device %1 has no stored programming sheet.").arg(serial));
    FilaAparato f;
    f.fechaTotales = q.value(0).toString();
    f.horaTotales = q.value(1).toString();
    // A value that does not convert to a number reads as 0.
    f.octava315 = q.value(2).toDouble();
    f.cambioHora = esTrue(q.value(3));
    f.tipoActuacionVecino = q.value(4).toString();
    f.cmi = esTrue(q.value(5));
    return f;
}

QString sellosTotales(const FilaAparato &fila)
{
    const auto d = informe::fechaAlmacenada(fila.fechaTotales);
    // A stored date that does not parse is printed as stored, not dropped.
    return (d ? informe::textoFechaCorta(*d) : fila.fechaTotales) + QLatin1Char(' ') + fila.horaTotales;
}

namespace {

void rellena(Informe &informe, QSqlDatabase db, const DatosMarco &datos, const std::function<QString(int)> &texto)
{
    const auto rotulo = [&](const Rotulo &r) {
        // Entries with an empty subinforme write to the main report. Any other entry looks up its
        // sub-report by name, and a missing one throws.
        Informe &destino = *r.subinforme == '\0' ? informe : subinformeDe(informe, QString::fromLatin1(r.subinforme));
        QString t = texto(r.texto);
        // Example: entry {"", "TReprog", 126, true} gets texto(126) followed by ":".
        if (r.dosPuntos)
            t += QLatin1Char(':');
        campoDe(destino, QString::fromLatin1(r.campo)).setTexto(t);
    };
    // Runs of the caption table, by position: [desde, hasta).
    const auto tramo = [&](int desde, int hasta) {
        for (int i = desde; i < hasta; ++i)
            rotulo(kRotulos[i]);
    };
    // Selects the list sub-report by the report's Lista; for Ninguna this stays empty, and no list
    // sub-report is touched.
    const QString lista = datos.lista == Lista::Intervalos ? QString::fromLatin1(kListaIntervalos)
                          : datos.lista == Lista::Sesiones ? QString::fromLatin1(kListaSesiones)
                                                           : QString();

    // Data sources: the connection, then the record sources, the serial bound.
    informe.setConexion(db);
    // All connections are set before any record source. The list sub-report is also looked up
    // here, so if it is missing the fill fails before any field is written.
    for (const Evento &e : kEventos)
        subinformeDe(informe, QString::fromLatin1(e.subinforme)).setConexion(db);
    if (!lista.isEmpty())
        subinformeDe(informe, lista).setConexion(db);
    // Each query binds the serial number, so the main report and the events show only this
    // device's rows.
    informe.setOrigen(QStringLiteral("SELECT * FROM \"Programacion\" WHERE \"LNumeroSerie\" = ?"), {datos.serial});
    for (const Evento &e : kEventos)
        subinformeDe(informe, QString::fromLatin1(e.subinforme))
            .setOrigen(QStringLiteral("SELECT * FROM \"%1\" WHERE \"LNumeroSerie\" = ? ORDER BY \"DFecha\", \"THora\"")
                           .arg(QString::fromLatin1(e.tabla)),
                       {datos.serial});

    // Fields, in the order of the sheet's print-out.
    campoDe(informe, QStringLiteral("IntervalTotals")).setTexto(datos.totales);
    campoDe(informe, QStringLiteral("LabelMemo")).setTexto(datos.memo);
    campoDe(informe, QStringLiteral("TUsuario")).setTexto(datos.usuario);
    campoDe(informe, QStringLiteral("TTFecha")).setTexto(informe::textoFechaCorta(datos.hoy));
    // The order of runs and fields follows the print-out. On a failure, the fields set before the
    // missing name keep their new text.
    tramo(0, 6);  // the three event sub-reports
    tramo(6, 17); // TReprog to TOctavas
    campoDe(informe, QStringLiteral("SOctava31,5Hz")).setTexto(informe::formatoNumero(datos.fila.octava315, "#.00"));
    tramo(17, 33); // TSesiones to NumeroRings
    // Text 68 when the flag is set, text 69 when it is not; CMI below uses the same pair.
    campoDe(informe, QStringLiteral("CambioHora")).setTexto(texto(datos.fila.cambioHora ? 68 : 69));
    // A stored "0" prints as text 140. Any other value is printed exactly as stored.
    campoDe(informe, QStringLiteral("TipusActuacio"))
        .setTexto(datos.fila.tipoActuacionVecino == QLatin1String("0") ? texto(140) : datos.fila.tipoActuacionVecino);
    CampoInforme &tcmi = campoDe(informe, QStringLiteral("TCMI"));
    CampoInforme &cmi = campoDe(informe, QStringLiteral("CMI"));
    // TCMI and CMI are both looked up on every call, so the layout must hold them even when they
    // stay hidden. When hidden, their text is left as the layout has it.
    if (versionAlMenys(datos.version, firmware::kGlobalCorrection)) {
        tcmi.setVisible(true);
        cmi.setVisible(true);
        tcmi.setTexto(texto(120));
        cmi.setTexto(texto(datos.fila.cmi ? 68 : 69));
    } else {
        tcmi.setVisible(false);
        cmi.setVisible(false);
    }
    tramo(33, 48); // Normativa to TTelefono
    // List captions are added in table order. For Intervalos this includes TIntervalosLeq, which
    // belongs to the main report because its subinforme is empty.
    if (datos.lista != Lista::Ninguna)
        for (const Rotulo &r : kRotulos)
            if (r.lista == datos.lista)
                rotulo(r);
}

} // namespace

Resultado<> rellenaMarco(Informe &informe, QSqlDatabase db, const DatosMarco &datos,
                         const std::function<QString(int)> &texto)
{
    // Only FaltaNombre is caught here. Any other exception passes on to the caller.
    try {
        rellena(informe, db, datos, texto);
    } catch (const FaltaNombre &f) {
        return fallo(f.fallo);
    }
    return {};
}

Resultado<Informe *> cargaMarco(ReportEngine &motor, const QString &layout, const QString &nombre, QSqlDatabase db,
                                DatosMarco datos, const Resultado<FilaAparato> &fila,
                                const std::function<QString(int)> &texto)
{
    // The layout is loaded before the device row is checked, so a layout that fails to load is
    // reported first.
    if (const auto cargado = motor.carga(layout, nombre); !cargado)
        return fallo(cargado.error());
    if (!fila)
        return fallo(fila.error());
    // datos is taken by value, so setting fila here leaves the caller's copy unchanged.
    datos.fila = *fila;
    const auto informe = motor.informe();
    if (!informe)
        return fallo(informe.error());
    if (const auto relleno = rellenaMarco(**informe, db, datos, texto); !relleno)
        return fallo(relleno.error());
    return *informe;
}

// Gives the names in this order: the nine value fields, the three event sub-reports, the list
// sub-report, then the captions. Example: Ninguna gives 9 + 3 + 48 = 60 names, and Sesiones gives
// 9 + 3 + 1 + 48 + 13 = 74.
QStringList camposMarco(Lista lista)
{
    QStringList out = {QStringLiteral("IntervalTotals"), QStringLiteral("LabelMemo"),     QStringLiteral("TUsuario"),
                       QStringLiteral("TTFecha"),        QStringLiteral("SOctava31,5Hz"), QStringLiteral("CambioHora"),
                       QStringLiteral("TipusActuacio"),  QStringLiteral("TCMI"),          QStringLiteral("CMI")};
    for (const Evento &e : kEventos)
        out << QString::fromLatin1(e.subinforme);
    if (lista == Lista::Intervalos)
        out << QString::fromLatin1(kListaIntervalos);
    if (lista == Lista::Sesiones)
        out << QString::fromLatin1(kListaSesiones);
    // Frame captions appear for every list. A list caption appears only when its lista equals the
    // one asked for.
    for (const Rotulo &r : kRotulos) {
        if (r.lista != Lista::Ninguna && r.lista != lista)
            continue;
        const QString campo = QString::fromLatin1(r.campo);
        // A main-report caption keeps its bare name, so "TFecha" of the main report and
        // "Esborrats/TFecha" stay apart.
        out << (*r.subinforme ? QString::fromLatin1(r.subinforme) + QLatin1Char('/') + campo : campo);
    }
    return out;
}

} // namespace slx::marco
