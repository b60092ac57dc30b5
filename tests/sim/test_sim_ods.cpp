// The spreadsheet: an OpenDocument file whose cells hold what the CSV files hold, typed, read
// back here through libzip as any reader would take it apart.
#include "sim/OdsDocument.h"

#include "SimulatorRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <cmath>
#include <map>
#include <sys/stat.h>
#include <zip.h>

namespace {

// One table cell as read back: its type and value attributes, and the text of the cell together
// with its nested elements.
struct Cell {
    QString type; // office:value-type
    QString value; // office:value, for numbers
    QString text;
};

// A sheet by its table:name, with its rows in order; rows[0] is the header.
struct ReadSheet {
    QString name;
    std::vector<std::vector<Cell>> rows;
};

// The files of a zip archive in their order, with whether each is stored as it is.
struct Archive {
    QStringList names;
    // stored[i] belongs to names[i] and is true when that entry is kept without compression.
    std::vector<bool> stored;
    // Contents by entry name. An entry that could not be read whole is kept empty.
    std::map<QString, QByteArray> files;
};

Archive unzipped(const QByteArray& bytes)
{
    Archive archive;
    // With freep 0, libzip reads the caller's buffer without freeing it, so bytes must outlive the
    // archive, which is closed before returning.
    zip_source_t* source = zip_source_buffer_create(
        bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, nullptr);
    zip_t* zip = source == nullptr
        ? nullptr
        : zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, nullptr);
    if (zip == nullptr) {
        // On failure the source is still the caller's to free. On success the archive owns it and
        // zip_close releases it.
        zip_source_free(source);
        // An archive that does not open gives no names, so the name comparisons fail.
        return archive;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        zip_stat_index(zip, index, 0, &stat);
        const QString name = QString::fromUtf8(stat.name);
        archive.names << name;
        archive.stored.push_back(stat.comp_method == ZIP_CM_STORE);
        // The buffer is sized from the uncompressed size in the entry's stat.
        QByteArray contents(static_cast<qsizetype>(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(zip, index, 0);
        // Reading on to the end checks the file's CRC.
        char past = 0;
        // Whole means exactly size bytes read, then a read past them that returns 0 at the end.
        const bool whole = file != nullptr
            && zip_fread(file, contents.data(), stat.size) == static_cast<zip_int64_t>(stat.size)
            && zip_fread(file, &past, 1) == 0;
        if (file != nullptr)
            zip_fclose(file);
        // A short read or a failed check warns and leaves the entry empty, which fails any later
        // content check.
        if (!whole) {
            qWarning("%s: not read whole", qPrintable(name));
            contents.clear();
        }
        archive.files[name] = contents;
    }
    zip_close(zip);
    return archive;
}

std::vector<ReadSheet> sheetsOf(const QByteArray& content)
{
    std::vector<ReadSheet> sheets;
    QXmlStreamReader xml(content);
    // Cell attributes are looked up by namespace URI, so any prefix bound to it is accepted.
    // Elements are matched by their prefixed names.
    const QString office = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
    // Only start elements matter: a table opens a sheet, a row appends an empty row to the last
    // sheet, and a cell appends to the last row.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.qualifiedName() == u"table:table")
            sheets.push_back({xml.attributes().value(QStringLiteral("table:name")).toString(), {}});
        else if (xml.qualifiedName() == u"table:table-row")
            sheets.back().rows.emplace_back();
        else if (xml.qualifiedName() == u"table:table-cell") {
            const QXmlStreamAttributes attributes = xml.attributes();
            Cell cell {attributes.value(office, QStringLiteral("value-type")).toString(),
                attributes.value(office, QStringLiteral("value")).toString(), {}};
            // readElementText moves past the cell's end element and joins the text of its
            // children, such as its paragraphs.
            cell.text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            sheets.back().rows.back().push_back(cell);
        }
    }
    // Any XML error gives no sheets, which fails the count checks.
    return xml.hasError() ? std::vector<ReadSheet> {} : sheets;
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    // An unreadable file gives empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// How far a CSV field may lie from the value it was rounded from: half its last decimal.
double roundedBy(const QString& field)
{
    // For "0.1530" there are 4 decimals after the point, so the allowance is 0.5 · 10⁻⁴ plus
    // 1e-15.
    const qsizetype point = field.indexOf(u'.');
    if (point < 0 || field.contains(u'e'))
        return 1e-15; // whole, or the shortest text that reads back as the same double
    return 0.5 * std::pow(10.0, -static_cast<double>(field.size() - point - 1)) + 1e-15;
}

// Each field of the CSV in its cell: rates as percentages, the seed as its digits in a text
// cell (the tests' seed is 2^64 - 1, which a number cell would round), every other number as a
// number of the same value, words as text.
bool sameAsCsv(const ReadSheet& sheet, const QString& csvPath)
{
    // Blank lines are dropped. The CSV's line count must then equal the sheet's row count, header
    // included, and an empty CSV fails.
    const QStringList lines
        = QString::fromUtf8(contentsOf(csvPath)).split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() != static_cast<qsizetype>(sheet.rows.size()) || lines.isEmpty()) {
        qWarning(
            "%s: %lld lines, %zu rows", qPrintable(sheet.name), lines.size(), sheet.rows.size());
        return false;
    }
    const QStringList header = lines.front().split(u',');
    // Columns holding rates, which the sheet must type as percentages.
    const QStringList rates {"tasa", "esperada", "ic95_inferior", "ic95_superior"};
    for (qsizetype r = 0; r < lines.size(); ++r) {
        const QStringList fields = lines[r].split(u',');
        const auto& row = sheet.rows[static_cast<std::size_t>(r)];
        if (row.size() != static_cast<std::size_t>(fields.size()))
            return false;
        for (qsizetype c = 0; c < fields.size(); ++c) {
            const Cell& cell = row[static_cast<std::size_t>(c)];
            bool number = false;
            const double value = fields[c].toDouble(&number);
            QString expected = QStringLiteral("string");
            // The header row, every non-numeric field and every semilla field must be a string
            // cell with the same text. Other numbers are float cells, or percentage cells in the
            // rate columns.
            if (r > 0 && number && header[c] != u"semilla")
                expected = rates.contains(header[c]) ? QStringLiteral("percentage")
                                                     : QStringLiteral("float");
            // Numbers compare by office:value within the field's rounding, scaled by the value
            // once it passes 1. For example, 2000 written whole may differ by 2000 · 1e-15.
            const bool right = cell.type == expected
                && (expected == u"string" ? cell.text == fields[c]
                                          : std::abs(cell.value.toDouble() - value)
                            <= roundedBy(fields[c]) * std::max(1.0, std::abs(value)));
            // The first mismatch is reported with sheet, row, column and both readings, and ends
            // the check.
            if (!right) {
                qWarning("%s row %lld, %s: «%s» came as %s «%s» «%s»", qPrintable(sheet.name), r,
                    qPrintable(header[c]), qPrintable(fields[c]), qPrintable(cell.type),
                    qPrintable(cell.value), qPrintable(cell.text));
                return false;
            }
        }
    }
    return true;
}

} // namespace

class TestSimulatorSpreadsheet : public QObject {
    Q_OBJECT

private slots:
    // What makes a zip an OpenDocument file: "mimetype" first, stored, at the very start, so
    // that its name and type are readable at fixed places; then the manifest and the content.
    void containerIsOpenDocument()
    {
        // One sheet named Hoja, with header a and no rows.
        const QByteArray bytes = odsDocument({{QStringLiteral("Hoja"), {QStringLiteral("a")}, {}}});
        // A zip local header is 30 bytes long before the entry name, so the name sits at 30 to 37.
        // With no extra field and no compression, the mimetype text starts at 38 and is 46 bytes
        // long.
        QCOMPARE(bytes.mid(30, 8), QByteArray("mimetype"));
        QCOMPARE(bytes.mid(38, 46), QByteArray("application/vnd.oasis.opendocument.spreadsheet"));
        const Archive archive = unzipped(bytes);
        // Exactly these three entries, in this order.
        QCOMPARE(archive.names, QStringList({"mimetype", "META-INF/manifest.xml", "content.xml"}));
        QVERIFY(archive.stored.front());
        // The last entry, content.xml, must be compressed.
        QVERIFY(!archive.stored.back()); // the content deflated
        const QByteArray manifest = archive.files.at(QStringLiteral("META-INF/manifest.xml"));
        QVERIFY(manifest.contains(
            "manifest:full-path=\"/\" manifest:version=\"1.2\" "
            "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\""));
        QVERIFY(manifest.contains("manifest:full-path=\"content.xml\""));
    }

    // Texts come back as written, whatever they hold; a value that is no number stays a text.
    void cellsKeepTheirTypeAndText()
    {
        // The sheet name and a text carry &, < and », which must survive escaping. NAN is passed
        // as a number.
        const QByteArray bytes = odsDocument({{QStringLiteral("A & <B>"),
            {QStringLiteral("n"), QStringLiteral("p"), QStringLiteral("t"), QStringLiteral("x")},
            {{SheetCell::number(1e12 + 1), SheetCell::rate(1.0 / 3),
                SheetCell::words(QStringLiteral("sí & «no» <3")), SheetCell::number(NAN)}}}});
        const auto sheets = sheetsOf(unzipped(bytes).files[QStringLiteral("content.xml")]);
        QCOMPARE(sheets.size(), std::size_t {1});
        QCOMPARE(sheets[0].name, QStringLiteral("A & <B>"));
        // Two rows: the header and the one data row.
        QCOMPARE(sheets[0].rows.size(), std::size_t {2});
        const auto& row = sheets[0].rows[1];
        QCOMPARE(row[0].type, QStringLiteral("float"));
        // 1e12 + 1 must come back with all 13 digits, not in exponent form.
        QCOMPARE(row[0].value, QStringLiteral("1000000000001"));
        QCOMPARE(row[1].type, QStringLiteral("percentage"));
        QCOMPARE(row[1].value.toDouble(), 1.0 / 3);
        QCOMPARE(row[2].type, QStringLiteral("string"));
        QCOMPARE(row[2].text, QStringLiteral("sí & «no» <3"));
        // NaN is written as a string cell.
        QCOMPARE(row[3].type, QStringLiteral("string"));
    }

    // Every sheet holds what the matching CSV holds, cell for cell and typed.
    void sheetsHoldTheCsvTyped_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("recordSheet");
        QTest::newRow("the game's host, with the record") << QStringList {"--puertas", "3,10",
            "--partidas", "2000", "--registro", "r.csv", "--registro-partidas", "20"}
                                                          << "Tabla"
                                                          << "Registro";
        QTest::newRow("a host who does not know") << QStringList {"--presentador", "no-sabe",
            "--partidas", "2000", "--registro", "r.csv", "--registro-partidas", "20"}
                                                  << "Tabla"
                                                  << "Registro";
        QTest::newRow("a host who opens some doors") << QStringList {"--puertas", "6", "--abre",
            "2", "--partidas", "2000", "--registro", "r.csv", "--registro-partidas", "20"}
                                                     << "Tabla"
                                                     << "Registro";
        // An empty record sheet name means no --registro, so only one sheet is expected.
        QTest::newRow("a random share")
            << QStringList {"--cambia", "30", "--partidas", "500"} << "Tabla"
            << "";
        QTest::newRow("the class's games")
            << QStringList {"--clase-quedarse", "27/80", "--clase-cambiar", "112/170"} << "Tabla"
            << "";
        QTest::newRow("a class's odds")
            << QStringList {"--probabilidades", "30"} << "Probabilidades"
            << "";
    }

    void sheetsHoldTheCsvTyped()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, sheet);
        QFETCH(QString, recordSheet);
        QTemporaryDir folder;
        // The seed is 2^64 − 1, so semilla must keep all its digits as text.
        const Run run = simulator(arguments
                + QStringList {"--semilla", "18446744073709551615", "--hilos", "2", "--csv",
                    "t.csv", "--hoja", "t.ods"},
            folder.path());
        QVERIFY2(run.status == 0, qPrintable(run.err));
        const auto sheets = sheetsOf(unzipped(contentsOf(folder.filePath(QStringLiteral("t.ods"))))
                                         .files[QStringLiteral("content.xml")]);
        // A second sheet exists only when a record was asked for.
        QCOMPARE(sheets.size(), std::size_t {recordSheet.isEmpty() ? 1U : 2U});
        QCOMPARE(sheets[0].name, sheet);
        // The table sheet must match t.csv, and the record sheet must match r.csv, cell for cell.
        QVERIFY(sameAsCsv(sheets[0], folder.filePath(QStringLiteral("t.csv"))));
        if (!recordSheet.isEmpty()) {
            QCOMPARE(sheets[1].name, recordSheet);
            QVERIFY(sameAsCsv(sheets[1], folder.filePath(QStringLiteral("r.csv"))));
        }
    }

    void wrongSheetsAreRefusedBeforePlaying_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("said");
        QTest::newRow("not an .ods") << QStringList {"--hoja", "t.xlsx"}
                                     << "--hoja «t.xlsx» no vale: se admite un archivo .ods";
        // ./t.ods and t.ods name the same file, so the pair is refused.
        QTest::newRow("the CSV's own file") << QStringList {"--csv", "t.ods", "--hoja", "./t.ods"}
                                            << "--csv y --hoja nombran el mismo archivo «./t.ods»";
        QTest::newRow("a folder that is not there")
            << QStringList {"--hoja", "no/such/folder/t.ods"}
            << "--hoja «no/such/folder/t.ods» no se puede escribir: la carpeta no existe";
    }

    void wrongSheetsAreRefusedBeforePlaying()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        QTemporaryDir folder;
        // A huge game count is appended, so each refusal has to come before any play. Nothing may
        // be printed on standard output.
        const Run run
            = simulator(arguments + QStringList {"--partidas", "1000000000000"}, folder.path());
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
    }

    // Written as the other files are: an existing one keeps its mode and its inode, and no
    // temporary file is left beside it.
    void anExistingSheetIsWrittenInPlace()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("t.ods"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        const QByteArray name = QFile::encodeName(path);
        // Mode 0640 is set so that a rewrite creating a new file with another mode would show.
        QCOMPARE(::chmod(name.constData(), 0640), 0);
        struct stat before { };
        QCOMPARE(::stat(name.constData(), &before), 0);
        const Run run = simulator({"--partidas", "100", "--hoja", "t.ods"}, folder.path());
        QVERIFY2(run.status == 0, qPrintable(run.err));
        struct stat after { };
        QCOMPARE(::stat(name.constData(), &after), 0);
        // The same inode means the file was overwritten, not replaced by a renamed new one.
        QCOMPARE(after.st_ino, before.st_ino);
        // Only the permission bits are compared.
        QCOMPARE(after.st_mode & 07777, mode_t {0640});
        // A zip file begins with PK, so the old three bytes are gone.
        QVERIFY(contentsOf(path).startsWith("PK"));
        // Only t.ods remains, with no temporary file beside it.
        QCOMPARE(
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList {"t.ods"});
    }
};

QTEST_GUILESS_MAIN(TestSimulatorSpreadsheet)
#include "test_sim_ods.moc"
