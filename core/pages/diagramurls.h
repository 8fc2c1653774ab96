#pragma once

#include <QString>

// Addresses of the diagram web application.

QString flowchartsUrl();
QString mindMapsUrl();
QString errorPageUrl();

/// Appends `item` ("name=value") to the query, and leaves the rest of the text as it is.
QString appendToQuery(const QString &url, const QString &item);
/// Tells the web application that it runs inside the new-documents page.
QString addNewDocsFlag(const QString &url);
/// Adds the item with its value encoded.
QString withQueryItem(const QString &url, const QString &name, const QString &value);
