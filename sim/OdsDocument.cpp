/*
 * Builds the bytes of a spreadsheet file in the OpenDocument format from a list of sheets.
 * contentXml writes one table per sheet, a header row of text cells followed by each data row.
 * writeCell gives every number a machine-readable value attribute beside its displayed text, so
 * the reading program applies its own decimal symbol. Rates carry the "tasa" style that
 * writeRateStyle declares. manifestXml lists the package entries, and odsDocument zips the
 * mimetype entry, the manifest and the content, in that order.
 */
#include "sim/OdsDocument.h"

#include "sim/Report.h"
#include "sim/ZipArchive.h"

#include <QXmlStreamWriter>

#include <cmath>

namespace {

// Declared once here because contentXml binds the office prefix to it on the root element.
const QString officeNamespace = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
// A literal: nothing allocated at start.
const QByteArray mediaType = QByteArrayLiteral("application/vnd.oasis.opendocument.spreadsheet");

void writeCell(QXmlStreamWriter& xml, const SheetCell& cell)
{
    xml.writeStartElement(QStringLiteral("table:table-cell"));
    QString shown = cell.text;
    // A value that is no number (a rate of no games) is left as its text, not a broken number.
    if (cell.kind != SheetCell::Kind::text && std::isfinite(cell.value)) {
        const bool rate = cell.kind == SheetCell::Kind::rate;
        xml.writeAttribute(QStringLiteral("office:value-type"),
            rate ? QStringLiteral("percentage") : QStringLiteral("float"));
        // office:value always holds the fraction itself, 0.5 for a half, while the shown text is
        // for readers without number support.
        xml.writeAttribute(QStringLiteral("office:value"), shortestDecimals(cell.value));
        if (rate)
            xml.writeAttribute(QStringLiteral("table:style-name"), QStringLiteral("tasa"));
        // A rate is shown multiplied by 100 with " %", so 0.5 appears as 50 followed by " %", and
        // a plain number is shown as its own decimals.
        shown = rate ? shortestDecimals(cell.value * 100) + QStringLiteral(" %")
                     : shortestDecimals(cell.value);
    } else {
        xml.writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("string"));
        // A non-finite number still shows its value as formatted by shortestDecimals rather than
        // the cell's text.
        if (cell.kind != SheetCell::Kind::text)
            shown = shortestDecimals(cell.value);
    }
    xml.writeTextElement(QStringLiteral("text:p"), shown);
    xml.writeEndElement();
}

// Rates with two decimals and "%", the reader's own decimal symbol between.
void writeRateStyle(QXmlStreamWriter& xml)
{
    // The data style "porcentaje" and the cell style "tasa" refer to each other by name, and
    // writeCell uses "tasa"; renaming one requires renaming the other.
    xml.writeStartElement(QStringLiteral("office:automatic-styles"));
    xml.writeStartElement(QStringLiteral("number:percentage-style"));
    xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("porcentaje"));
    xml.writeEmptyElement(QStringLiteral("number:number"));
    xml.writeAttribute(QStringLiteral("number:decimal-places"), QStringLiteral("2"));
    xml.writeAttribute(QStringLiteral("number:min-integer-digits"), QStringLiteral("1"));
    // A no-break space keeps the number and its "%" on one line.
    xml.writeTextElement(QStringLiteral("number:text"), QStringLiteral("\u00A0%"));
    xml.writeEndElement();
    // An empty element closes itself, so the writeEndElement after it closes
    // office:automatic-styles, not style:style.
    xml.writeEmptyElement(QStringLiteral("style:style"));
    xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("tasa"));
    xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table-cell"));
    xml.writeAttribute(QStringLiteral("style:data-style-name"), QStringLiteral("porcentaje"));
    xml.writeEndElement();
}

QByteArray contentXml(const std::vector<Sheet>& sheets)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("office:document-content"));
    xml.writeAttribute(QStringLiteral("xmlns:office"), officeNamespace);
    xml.writeAttribute(QStringLiteral("xmlns:style"),
        QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0"));
    xml.writeAttribute(QStringLiteral("xmlns:text"),
        QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0"));
    xml.writeAttribute(QStringLiteral("xmlns:table"),
        QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0"));
    xml.writeAttribute(QStringLiteral("xmlns:number"),
        QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"));
    xml.writeAttribute(QStringLiteral("office:version"), QStringLiteral("1.2"));
    // The automatic styles are written before office:body, where they must come.
    writeRateStyle(xml);
    xml.writeStartElement(QStringLiteral("office:body"));
    xml.writeStartElement(QStringLiteral("office:spreadsheet"));
    for (const Sheet& sheet : sheets) {
        xml.writeStartElement(QStringLiteral("table:table"));
        xml.writeAttribute(QStringLiteral("table:name"), sheet.name);
        // The header is always the first row, made of text cells through SheetCell::words.
        xml.writeStartElement(QStringLiteral("table:table-row"));
        for (const QString& heading : sheet.header)
            writeCell(xml, SheetCell::words(heading));
        xml.writeEndElement();
        for (const auto& row : sheet.rows) {
            xml.writeStartElement(QStringLiteral("table:table-row"));
            for (const SheetCell& cell : row)
                writeCell(xml, cell);
            xml.writeEndElement();
        }
        // Only table:table is closed here; writeEndDocument closes spreadsheet, body and the root
        // element that are still open.
        xml.writeEndElement();
    }
    xml.writeEndDocument();
    return bytes;
}

QByteArray manifestXml()
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("manifest:manifest"));
    xml.writeAttribute(QStringLiteral("xmlns:manifest"),
        QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"));
    xml.writeAttribute(QStringLiteral("manifest:version"), QStringLiteral("1.2"));
    // The root entry "/" names the package's media type and alone carries the version; content.xml
    // is the only other file listed.
    for (const auto& [path, type] :
        {std::pair {QStringLiteral("/"), QString::fromLatin1(mediaType)},
            std::pair {QStringLiteral("content.xml"), QStringLiteral("text/xml")}}) {
        xml.writeEmptyElement(QStringLiteral("manifest:file-entry"));
        xml.writeAttribute(QStringLiteral("manifest:full-path"), path);
        if (path == u"/")
            xml.writeAttribute(QStringLiteral("manifest:version"), QStringLiteral("1.2"));
        xml.writeAttribute(QStringLiteral("manifest:media-type"), type);
    }
    xml.writeEndDocument();
    return bytes;
}

} // namespace

// "mimetype" first and stored as it is, so that a reader knows the file by its first bytes.
QByteArray odsDocument(const std::vector<Sheet>& sheets)
{
    // The true flag on mimetype is what keeps it stored as it is; the header states the result is
    // empty when zipArchive fails.
    return zipArchive({{"mimetype", mediaType, true}, {"META-INF/manifest.xml", manifestXml()},
        {"content.xml", contentXml(sheets)}});
}
