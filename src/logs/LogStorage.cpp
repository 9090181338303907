/*
 * Stores decoded log records (totals, event dates, intervals, sessions) in an SQLite database
 * through Qt SQL, and keeps one download start per device. Each graba method prepares its
 * statement once on a member query, checks every value against its column's stored form before
 * binding, and runs it through ejecuta. ejecuta retries while another connection holds the file,
 * letting window events run between tries until a deadline passes. The constructor lowers SQLite's
 * busy timeout to kBloqueoMs and the destructor puts the old value back. proposedStart combines
 * the newest stored interval with the kept download start.
 */
#include "logs/LogStorage.h"

#include "base/ColumnasRegistro.h"
#include "base/DescargasCompletadas.h"
#include "base/TextFormats.h"
#include "base/TextoPropio.h"
#include "logs/FormasRegistro.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSqlError>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <array>

namespace slx::logs {

namespace {

using registro::Intervalo;
using registro::Sesion;

QString comillas(const QString &id)
{
    // Wraps a table or column name in double quotes so SQL reads it as an identifier.
    return QLatin1Char('"') + id + QLatin1Char('"');
}

// INSERT of the columns that, on a row of the same key, updates every column but the key.
QString upsert(const QString &tabla, const QStringList &columnas)
{
    // Example: table T with columns A to E gives INSERT INTO "T" ("A","B","C","D","E") VALUES
    // (?,?,?,?,?) ON CONFLICT ("A", "B", "C") DO UPDATE SET "D" = excluded."D","E" = excluded."E".
    // QString::arg fills %1 to %5 in argument order, so the key list is the fifth argument even
    // though %5 comes before %4 in the text.
    QStringList cols, marcas, sets;
    for (const QString &c : columnas) {
        cols << comillas(c);
        marcas << QStringLiteral("?");
    }
    // Starts at 3 because the first three columns form the key, and the key is never rewritten.
    for (int i = 3; i < columnas.size(); ++i)
        sets << comillas(columnas[i]) + QStringLiteral(" = excluded.") + comillas(columnas[i]);
    // The key: the first three columns, alike in both tables.
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%5) DO UPDATE SET %4")
        .arg(comillas(tabla), cols.join(QLatin1Char(',')), marcas.join(QLatin1Char(',')), sets.join(QLatin1Char(',')),
             cols.mid(0, 3).join(QLatin1String(", ")));
}

// yyyy-MM-dd. An invalid date gives an empty string, which the form check then judges.
QString iso(const QDate &d)
{
    return d.toString(Qt::ISODate);
}

// True is stored as -1 and false as 0.
int booleano(bool b)
{
    return b ? -1 : 0;
}

// SQLite's "busy" and "locked": another connection holds the file.
bool ocupada(const QSqlError &e)
{
    // The native code is SQLite's result code as text. The low byte turns an extended code into
    // its primary one, so 517 (a busy variant) gives 517 & 0xFF = 5. A code that is not a number
    // is not treated as busy.
    bool ok = false;
    const int codigo = e.nativeErrorCode().toInt(&ok) & 0xFF;
    return ok && (codigo == 5 || codigo == 6);
}

// Lets window events run for ms (the window keeps painting, Stop stays live).
void esperaConEventos(int ms)
{
    // A nested event loop that returns when the single-shot timer quits it after ms.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// How long one statement blocks inside SQLite before it reports the file busy, while
// a storage lives: the rest of the wait runs with window events.
constexpr int kBloqueoMs = 20;
// The pause between two tries of a busy statement.
constexpr int kPausaOcupadaMs = 50;

// The values of a row against their columns' stored forms: a value out of its form is
// never stored (the record is refused with the reason).
template <typename Columna, std::size_t N>
Resultado<> enForma(const std::array<QVariant, N> &v, int n)
{
    // Only the first n columns are checked, which lets the older interval layout skip the columns
    // it lacks. Columna(i) casts the index to the column enum, so array positions must follow the
    // enum's order.
    for (int i = 0; i < n; ++i) {
        const auto c = Columna(i);
        const registro::Forma f = registro::forma(c);
        if (!registro::valorEnForma(f, v[std::size_t(i)]))
            return fallo(registro::motivoFueraDeForma(f, registro::nombre(c), v[std::size_t(i)]));
    }
    return {};
}

// Looks up each column's form by table and column name. columnas and valores must match in length
// and order.
Resultado<> enForma(const char *tabla, const QStringList &columnas, const QVariantList &valores)
{
    for (int i = 0; i < columnas.size(); ++i) {
        const registro::Forma f = registro::formaGuardada(QLatin1String(tabla), columnas.at(i));
        if (!registro::valorEnForma(f, valores.at(i)))
            return fallo(registro::motivoFueraDeForma(f, columnas.at(i), valores.at(i)));
    }
    return {};
}

// Uses the same format that completedDownloadStart parses back.
QString textoMinuto(const QDateTime &t)
{
    return t.toString(QLatin1String(descargas::kFormatoInicio));
}

} // namespace

// Each query is bound to the database here but only prepared on first use.
LogStorage::LogStorage(QSqlDatabase db)
    : m_db(db)
    , m_totales(db)
    , m_eventos{QSqlQuery(db), QSqlQuery(db), QSqlQuery(db)}
    , m_intervalo(db)
    , m_intervaloAntiguo(db)
    , m_sesion(db)
{
    // Keeps the connection's current busy timeout and sets it to kBloqueoMs. A busy file then
    // blocks at most that long inside SQLite, and ejecuta waits out the rest with events running.
    // If the read fails, the timeout is left unchanged.
    QSqlQuery q(m_db);
    if (q.exec(QStringLiteral("PRAGMA busy_timeout")) && q.next()) {
        m_busyTimeout = q.value(0).toInt();
        q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(kBloqueoMs));
    }
}

LogStorage::~LogStorage()
{
    // Restores the kept timeout only if one was read and the connection is still open.
    if (m_busyTimeout >= 0 && m_db.isOpen())
        QSqlQuery(m_db).exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(m_busyTimeout));
}

// A query whose lastQuery is not empty counts as already prepared. The SQL is passed as a function
// so its text is built only on the first call.
Resultado<> LogStorage::prepara(QSqlQuery &q, const std::function<QString()> &sql)
{
    if (!q.lastQuery().isEmpty())
        return {};
    if (q.prepare(sql()))
        return {};
    return fallo(q.lastError().text());
}

Resultado<> LogStorage::ejecuta(QSqlQuery &q)
{
    // The deadline is set once, before the first try, so it bounds the whole wait across all
    // retries rather than a single one.
    const QDeadlineTimer limite(kEsperaOcupadaMs);
    for (;;) {
        if (q.exec())
            return {};
        const QSqlError e = q.lastError();
        // Any error other than busy or locked fails at once, without a retry.
        if (!ocupada(e))
            return fallo(e.text());
        if (limite.hasExpired()) {
            return fallo(TextoPropio("Another program is using the database, so the record could not be stored and "
                                     "the download was stopped (what came before it is stored). Close the other "
                                     "program and receive again."));
        }
        esperaConEventos(kPausaOcupadaMs);
    }
}

Resultado<> LogStorage::grabaTotales(qint32 serie, const Totales &t, const QDateTime &ara)
{
    if (auto p = prepara(m_totales,
                         [] {
                             return QStringLiteral(
                                 "UPDATE \"Programacion\" SET \"DFechaTotales\" = ?, \"THoraTotales\" = ?, "
                                 "\"LPasadasLocal\" = ?, \"LPasadasVecino\" = ?, \"LE3\" = ?, \"LCB\" = ? "
                                 "WHERE \"LNumeroSerie\" = ?");
                         });
        !p)
        return p;
    // The order must match both the placeholders in the UPDATE and the names in the form check
    // below: local passes, neighbour passes, E3, CB, then the serial for the WHERE.
    const QVariantList valores = {iso(ara.date()), ara.time().toString(QStringLiteral("hh:mm:ss")), t.pasadasLocal,
                                  t.pasadasVecino, t.e3, t.cb, serie};
    if (auto f = enForma("Programacion",
                         {QStringLiteral("DFechaTotales"), QStringLiteral("THoraTotales"), QStringLiteral("LPasadasLocal"),
                          QStringLiteral("LPasadasVecino"), QStringLiteral("LE3"), QStringLiteral("LCB"),
                          QStringLiteral("LNumeroSerie")},
                         valores);
        !f)
        return f;
    for (const QVariant &v : valores)
        m_totales.addBindValue(v);
    if (auto e = ejecuta(m_totales); !e)
        return e;
    // An UPDATE that matches no row still succeeds, so zero affected rows means there is no
    // Programacion row for this serial.
    if (m_totales.numRowsAffected() < 1)
        return fallo(TextoPropio("No sheet of device %1").arg(serie));
    return {};
}

Resultado<> LogStorage::grabaEvento(qint32 serie, const Evento &e)
{
    // Indexed by the enum's values 0 to 2, so each list has its own table and its own prepared
    // query in m_eventos.
    static const char *const tablas[3] = {"DiaBorrado", "DiaFinalBateria", "DiaReprogramado"};
    QSqlQuery &q = m_eventos[int(e.lista)];
    if (auto p = prepara(q,
                         [&] {
                             // A date already stored for the device is skipped without error, so
                             // downloading the same dates again changes nothing.
                             return QStringLiteral(
                                        "INSERT INTO \"%1\" (\"LNumeroSerie\", \"DFecha\", \"THora\") VALUES (?, ?, ?) "
                                        "ON CONFLICT DO NOTHING")
                                 .arg(QLatin1String(tablas[int(e.lista)]));
                         });
        !p)
        return p;
    // The time goes through textoHoraEvento because a HoraTrama may hold bytes that form no time
    // of day.
    const QVariantList valores = {serie, iso(e.fecha), textoHoraEvento(e.hora)};
    if (auto f = enForma(tablas[int(e.lista)],
                         {QStringLiteral("LNumeroSerie"), QStringLiteral("DFecha"), QStringLiteral("THora")}, valores);
        !f)
        return f;
    for (const QVariant &v : valores)
        q.addBindValue(v);
    return ejecuta(q);
}

Resultado<> LogStorage::grabaIntervalo(qint32 serie, const RegistroIntervalo &r)
{
    // Only the 3.0 layout fills byDNA, so its presence selects the longer column list. Each layout
    // has its own query because their column counts differ.
    const bool completo = r.byDNA.has_value();
    QSqlQuery &q = completo ? m_intervalo : m_intervaloAntiguo;
    if (auto p = prepara(q,
                         [completo] {
                             return upsert(QStringLiteral("Intervalos"),
                                           registro::nombresIntervalo(completo ? registro::kColumnasIntervalo
                                                                               : registro::kColumnasIntervaloAntiguo));
                         });
        !p)
        return p;
    // Each value goes to its column's place, whatever the order of the lines below.
    std::array<QVariant, registro::kColumnasIntervalo> v;
    // Returns the array slot of a column, so each value lands at the enum position of its column.
    const auto en = [&v](Intervalo c) -> QVariant & { return v[std::size_t(c)]; };
    en(Intervalo::lNumeroSerie) = serie;
    en(Intervalo::dFechaInicio) = iso(r.inicio.date());
    en(Intervalo::tHoraInicio) = textoHoraMinuto(r.inicio.time());
    en(Intervalo::dFechaFinal) = iso(r.fin.date());
    en(Intervalo::tHoraFinal) = textoHoraMinuto(r.fin.time());
    en(Intervalo::byTLeq) = r.byTLeq;
    en(Intervalo::sLeqLocal) = r.sLeqLocal;
    en(Intervalo::sLeqVecino) = r.sLeqVecino;
    en(Intervalo::tTipoActuacionLocal) = textoActuacionLocal(r.actuacionLocal);
    en(Intervalo::tTipoActuacionVecino) = textoActuacionVecino(r.actuacionVecino);
    en(Intervalo::byNivelLeqLocal) = r.byNivelLeqLocal;
    en(Intervalo::byNivelLeqVecino) = r.byNivelLeqVecino;
    en(Intervalo::sMaxLeq1min) = r.sMaxLeq1min;
    en(Intervalo::tFechaMaxLeq1min) = textoFechaLarga(r.momentoMaxLeq1min.date());
    en(Intervalo::tHoraMaxLeq1min) = textoHoraMinuto(r.momentoMaxLeq1min.time());
    en(Intervalo::sMinLeq1min) = r.sMinLeq1min;
    en(Intervalo::tFechaMinLeq1min) = textoFechaLarga(r.momentoMinLeq1min.date());
    en(Intervalo::tHoraMinLeq1min) = textoHoraMinuto(r.momentoMinLeq1min.time());
    en(Intervalo::sMaxFast) = r.sMaxFast;
    en(Intervalo::byNivelMFast) = r.byNivelMFast;
    en(Intervalo::iPasMaxFast) = r.iPasMaxFast;
    en(Intervalo::sL1) = r.sL[0];
    en(Intervalo::sL5) = r.sL[1];
    en(Intervalo::sL10) = r.sL[2];
    en(Intervalo::sL50) = r.sL[3];
    en(Intervalo::sL90) = r.sL[4];
    en(Intervalo::boRS232) = booleano(r.boRS232);
    en(Intervalo::boProgramacion) = booleano(r.boProgramacion);
    en(Intervalo::iDesco) = r.iDesco;
    en(Intervalo::iPasadasLocal) = r.iPasadasLocal;
    en(Intervalo::iPasadasVecino) = r.iPasadasVecino;
    en(Intervalo::iE3) = r.iE3;
    // For the longer layout, a missing byENA or byLineaInsuficiente is stored as 255.
    if (completo) {
        en(Intervalo::byDNA) = *r.byDNA;
        en(Intervalo::byENA) = r.byENA.value_or(255);
        en(Intervalo::byLineaInsuficiente) = r.byLineaInsuficiente.value_or(255);
    }
    // The older layout binds only the first n slots, so its columns must be the leading values of
    // the enum. The 3.0-only slots are filled only when completo.
    const int n = completo ? registro::kColumnasIntervalo : registro::kColumnasIntervaloAntiguo;
    if (auto f = enForma<Intervalo>(v, n); !f)
        return f;
    // Binds by position: slot i goes to the i-th placeholder, which upsert built in the same
    // column order.
    for (int i = 0; i < n; ++i)
        q.bindValue(i, v[std::size_t(i)]);
    return ejecuta(q);
}

Resultado<> LogStorage::grabaSesion(qint32 serie, const RegistroSesion &r)
{
    // Sessions have a single layout, so one query serves every record. A row with the same first
    // three columns is updated in place.
    if (auto p = prepara(m_sesion, [] { return upsert(QStringLiteral("Sesiones"), registro::nombresSesion()); }); !p)
        return p;
    std::array<QVariant, registro::kColumnasSesion> v;
    const auto en = [&v](Sesion c) -> QVariant & { return v[std::size_t(c)]; };
    en(Sesion::lNumeroSerie) = serie;
    en(Sesion::dFechaInicio) = iso(r.inicio.date());
    en(Sesion::tHoraInicio) = textoHoraMinuto(r.inicio.time());
    en(Sesion::dFechaFinal) = iso(r.fin.date());
    en(Sesion::tHoraFinal) = textoHoraMinuto(r.fin.time());
    en(Sesion::sLeq) = r.sLeq;
    en(Sesion::byNivelDiaLocal) = r.byNivelDiaLocal;
    en(Sesion::byNivelDiaVecino) = r.byNivelDiaVecino;
    // The night hours go through textoHoraNoche because they are kept as the device sent them,
    // even when they form no time.
    en(Sesion::tHoraInicioNoche) = textoHoraNoche(r.horaInicioNoche);
    en(Sesion::tHoraFinalNoche) = textoHoraNoche(r.horaFinalNoche);
    en(Sesion::byNivelNocheLocal) = r.byNivelNocheLocal;
    en(Sesion::byNivelNocheVecino) = r.byNivelNocheVecino;
    en(Sesion::iTiempoAtenuacion) = r.iTiempoAtenuacion;
    en(Sesion::lDesco) = r.lDesco;
    en(Sesion::lPasadasLocal) = r.lPasadasLocal;
    en(Sesion::lPasadasVecino) = r.lPasadasVecino;
    en(Sesion::lE3) = r.lE3;
    en(Sesion::sMaxFast) = r.sMaxFast;
    en(Sesion::byNivelMFast) = r.byNivelMFast;
    en(Sesion::lPasMaxFast) = r.lPasMaxFast;
    en(Sesion::sMaxLeq1min) = r.sMaxLeq1min;
    en(Sesion::tFechaMaxLeq1min) = textoFechaLarga(r.momentoMaxLeq1min.date());
    en(Sesion::tHoraMaxLeq1min) = textoHoraMinuto(r.momentoMaxLeq1min.time());
    en(Sesion::sMinLeq1min) = r.sMinLeq1min;
    en(Sesion::tFechaMinLeq1min) = textoFechaLarga(r.momentoMinLeq1min.date());
    en(Sesion::tHoraMinLeq1min) = textoHoraMinuto(r.momentoMinLeq1min.time());
    en(Sesion::sL1) = r.sL[0];
    en(Sesion::sL5) = r.sL[1];
    en(Sesion::sL10) = r.sL[2];
    en(Sesion::sL50) = r.sL[3];
    en(Sesion::sL90) = r.sL[4];
    if (auto f = enForma<Sesion>(v, registro::kColumnasSesion); !f)
        return f;
    for (int i = 0; i < registro::kColumnasSesion; ++i)
        m_sesion.bindValue(i, v[std::size_t(i)]);
    return ejecuta(m_sesion);
}

// An invalid start writes nothing and counts as success. The table statement runs on each call
// before the write, and both go through ejecuta so a busy file is waited for.
Resultado<> LogStorage::escribeDescarga(qint32 serie, const QDateTime &inicio, const QString &alExistir)
{
    if (!inicio.isValid())
        return {};
    QSqlQuery crea(m_db);
    crea.prepare(descargas::sqlCreaTabla());
    if (auto e = ejecuta(crea); !e)
        return e;
    QSqlQuery q(m_db);
    q.prepare(descargas::sqlEscribe(alExistir));
    q.addBindValue(serie);
    // The start is stored as minute text. alExistir is the conflict clause used when the device
    // already has a row.
    q.addBindValue(textoMinuto(inicio));
    return ejecuta(q);
}

Resultado<> LogStorage::beginDownload(qint32 serie, const QDateTime &periodStart)
{
    // DO NOTHING keeps a start that is already stored for the device.
    return escribeDescarga(serie, periodStart, QStringLiteral("DO NOTHING"));
}

Resultado<> LogStorage::completeDownload(qint32 serie, const QDateTime &newestStart)
{
    // The conflict clause comes from descargas::alExistirPosterior.
    return escribeDescarga(serie, newestStart, descargas::alExistirPosterior());
}

// Finds the latest interval start of a device, ordering by the ISO date text and then by the time
// text, both descending.
std::optional<QDateTime> intervaloMasReciente(QSqlDatabase db, qint32 serie)
{
    QSqlQuery q(db);
    const QString fecha = comillas(registro::nombre(registro::Intervalo::dFechaInicio));
    const QString hora = comillas(registro::nombre(registro::Intervalo::tHoraInicio));
    q.prepare(QStringLiteral("SELECT %1, %2 FROM \"Intervalos\" WHERE \"LNumeroSerie\" = ? "
                             "ORDER BY %1 DESC, %2 DESC LIMIT 1")
                  .arg(fecha, hora));
    q.addBindValue(serie);
    if (!q.exec() || !q.next())
        return std::nullopt;
    const QDate d = QDate::fromString(q.value(0).toString(), Qt::ISODate);
    const auto t = horaFitxa(q.value(1).toString());
    if (!d.isValid())
        return std::nullopt;
    // An unreadable time becomes midnight. UTC is used only as a fixed spec, so naive device times
    // compare without clock-change shifts.
    return QDateTime(d, t.value_or(QTime(0, 0)), Qt::UTC);
}

std::optional<QDateTime> completedDownloadStart(QSqlDatabase db, qint32 serie)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE \"%3\" = ?")
                  .arg(QLatin1String(descargas::kInicio), QLatin1String(descargas::kTabla),
                       QLatin1String(descargas::kSerie)));
    q.addBindValue(serie);
    if (!q.exec() || !q.next()) // no such table yet: no download kept
        return std::nullopt;
    // Parsed with the format textoMinuto writes. Text that does not parse gives no value.
    QDateTime t = QDateTime::fromString(q.value(0).toString(), QLatin1String(descargas::kFormatoInicio));
    if (!t.isValid())
        return std::nullopt;
    t.setTimeSpec(Qt::UTC);
    return t;
}

// With no stored interval there is no proposal, even if a download start is kept. Otherwise the
// kept start wins over the newest interval start.
std::optional<QDateTime> proposedStart(QSqlDatabase db, qint32 serie)
{
    const auto newest = intervaloMasReciente(db, serie);
    if (!newest)
        return std::nullopt;
    if (const auto kept = completedDownloadStart(db, serie))
        return kept;
    return newest;
}

} // namespace slx::logs
