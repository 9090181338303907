/*
 * Builds the interval and session reports of a period: the SQL and bound values of their lists,
 * the per-record rules of the Detail section, and the check for sessions. sqlLista and
 * hayRegistros share one WHERE clause from condicion(), and valoresLista supplies its five values
 * in placeholder order. preparaInforme loads the frame through marco::cargaMarco, finds the list
 * sub-report named by listaDe, gives it that source, and puts the rules on its Detail section.
 * Each Tipo other than Intervalos maps to the session table, layout, report and list.
 */
#include "reports/InformesPeriodo.h"

#include "base/ColumnasRegistro.h"
#include "base/DataFolder.h"
#include "base/Database.h"
#include "printing/ReportEngine.h"

#include <QSqlError>
#include <QSqlQuery>

namespace slx::informes {

namespace {

using I = registro::Intervalo;
using S = registro::Sesion;

// The class of a column picks which ReglaRegistro factory reglasDetalle calls for it.
enum class Clase { Nivel, Cero, Minutos, Marca };

// One entry of kReglas: the column's name and its class.
struct Regla {
    const char *columna;
    Clase clase;
};

// In the order the rules run.
const Regla kReglas[] = {
    {registro::nombreC(I::sL1), Clase::Nivel},
    {registro::nombreC(I::sL5), Clase::Nivel},
    {registro::nombreC(I::sL10), Clase::Nivel},
    {registro::nombreC(I::sL50), Clase::Nivel},
    {registro::nombreC(I::sL90), Clase::Nivel},
    {registro::nombreC(I::byENA), Clase::Minutos},
    {registro::nombreC(I::byLineaInsuficiente), Clase::Minutos},
    {registro::nombreC(I::boProgramacion), Clase::Marca},
    {registro::nombreC(I::byDNA), Clase::Minutos},
    {registro::nombreC(I::sMaxFast), Clase::Nivel},
    {registro::nombreC(I::sMaxLeq1min), Clase::Nivel},
    {registro::nombreC(I::sMinLeq1min), Clase::Nivel},
    {registro::nombreC(I::sLeqLocal), Clase::Nivel},
    {registro::nombreC(I::sLeqVecino), Clase::Cero},
    {registro::nombreC(S::sLeq), Clase::Nivel},
};

// The table name is quoted by sqlLista and hayRegistros.
QString tabla(Tipo tipo)
{
    return tipo == Tipo::Intervalos ? QStringLiteral("Intervalos") : QStringLiteral("Sesiones");
}

// Row values compare the start (date, time) with both ends, as the key orders it.
QString condicion()
{
    // The serial column is compared for equality, so each search stays within one device.
    const QString serie = Database::quoteIdentifier(registro::nombre(I::lNumeroSerie));
    // The start is compared as a (date, time) row value: the date decides, and the time only when
    // the dates are equal.
    const QString inicio = QStringLiteral("(%1, %2)")
                               .arg(Database::quoteIdentifier(registro::nombre(I::dFechaInicio)),
                                    Database::quoteIdentifier(registro::nombre(I::tHoraInicio)));
    // %2 appears twice and both take the same start pair. For the period 2009-03-13 10:00 to
    // 2009-03-14 09:00, a row starting at 2009-03-14 08:30 matches: its date equals the end date
    // and 08:30 is not after 09:00.
    return QStringLiteral("%1 = ? AND %2 >= (?, ?) AND %2 <= (?, ?)").arg(serie, inicio);
}

} // namespace

QList<ReglaRegistro> reglasDetalle(const QString &sinCalibrar, const QString &si, const QString &no)
{
    QList<ReglaRegistro> out;
    // Each entry gives exactly one rule, in table order.
    for (const Regla &r : kReglas) {
        const QString columna = QString::fromLatin1(r.columna);
        // The layout field is the column name prefixed with "L": column C fills field "LC".
        const QString campo = QLatin1Char('L') + columna;
        switch (r.clase) {
        case Clase::Nivel: out << ReglaRegistro::nivel(columna, campo); break;
        case Clase::Cero: out << ReglaRegistro::cero(columna, campo); break;
        // sinCalibrar reaches only the minute rules, and si and no reach only the flag rule.
        case Clase::Minutos: out << ReglaRegistro::minutos(columna, campo, sinCalibrar); break;
        case Clase::Marca: out << ReglaRegistro::marca(columna, campo, si, no); break;
        }
    }
    return out;
}

QString sqlLista(Tipo tipo)
{
    // Ordering by start date and then start time lists the rows oldest first.
    return QStringLiteral("SELECT * FROM \"%1\" WHERE %2 ORDER BY %3, %4")
        .arg(tabla(tipo), condicion(), Database::quoteIdentifier(registro::nombre(I::dFechaInicio)),
             Database::quoteIdentifier(registro::nombre(I::tHoraInicio)));
}

QVariantList valoresLista(qint32 serial, const Periodo &periodo)
{
    // This order must match the five placeholders of condicion(): the serial, then the start pair,
    // then the end pair.
    return {serial, periodo.fechaInicio, periodo.horaInicio, periodo.fechaFin, periodo.horaFin};
}

Resultado<bool> hayRegistros(QSqlDatabase db, Tipo tipo, qint32 serial, const Periodo &periodo)
{
    QSqlQuery q(db);
    // Forward-only suffices because at most one row is read.
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT 1 FROM \"%1\" WHERE %2 LIMIT 1").arg(tabla(tipo), condicion()));
    for (const QVariant &v : valoresLista(serial, periodo))
        q.addBindValue(v);
    if (!q.exec())
        return fallo(q.lastError().text());
    // next() is true only when the LIMIT 1 query returned a row, so an empty period gives false
    // rather than a failure.
    return q.next();
}

QString ficheroDisposicion(Tipo tipo)
{
    return DataFolder::file(tipo == Tipo::Intervalos ? QStringLiteral("XML/slx90_2.xml")
                                                     : QStringLiteral("XML/slx90_3.xml"));
}

QString nombreInforme(Tipo tipo)
{
    return tipo == Tipo::Intervalos ? QStringLiteral("SLX90_2") : QStringLiteral("SLX90_3");
}

QString listaDe(Tipo tipo)
{
    return QString::fromLatin1(tipo == Tipo::Intervalos ? marco::kListaIntervalos : marco::kListaSesiones);
}

Resultado<> preparaInforme(ReportEngine &motor, QSqlDatabase db, Tipo tipo, marco::DatosMarco datos,
                           const marco::FilaAparato &fila, const Periodo &periodo, const QList<ReglaRegistro> &reglas,
                           const std::function<QString(int)> &texto)
{
    // datos is a copy, so setting its list leaves the caller's data unchanged.
    datos.lista = tipo == Tipo::Intervalos ? marco::Lista::Intervalos : marco::Lista::Sesiones;
    const auto informe =
        marco::cargaMarco(motor, ficheroDisposicion(tipo), nombreInforme(tipo), db, datos, fila, texto);
    if (!informe)
        return fallo(informe.error());
    // The sub-report can be looked up only after the frame has loaded, and a layout lacking it
    // stops here with the engine's error.
    const auto lista = (*informe)->subinforme(listaDe(tipo));
    if (!lista)
        return fallo(lista.error());
    (*lista)->setOrigen(sqlLista(tipo), valoresLista(datos.serial, periodo));
    // The rules go on the list's Detail section, and a failure leaves the record source already
    // set.
    const auto detalle = (*lista)->seccion(QStringLiteral("Detail"));
    if (!detalle)
        return fallo(detalle.error());
    (*detalle)->setReglas(reglas);
    return {};
}

} // namespace slx::informes
