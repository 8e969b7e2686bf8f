// A job's records as a data source's store and its readers share them: each
// record (about 20 KB) is held once, immutable, behind a shared pointer. A
// reader's copy of a 60 s window then costs pointer copies, and the store's
// next insert or removal moves pointers, never records. Reads look like a
// list of records; a record is changed only by replacing it.
#pragma once

#include "MonitorRecords.h"

#include <QList>
#include <initializer_list>
#include <memory>

class CJobRecords
{
public:
  using Record = StructMonitorFileFormat;
  using Pointer = std::shared_ptr<const Record>;

  class const_iterator
  {
  public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Record;
    using difference_type = qsizetype;
    using pointer = const Record *;
    using reference = const Record &;

    const_iterator() = default;
    explicit const_iterator(typename QList<Pointer>::const_iterator it) : m_it(it) {}
    const Record &operator*() const { return **m_it; }
    const Record *operator->() const { return m_it->get(); }
    const_iterator &operator++()
    {
      ++m_it;
      return *this;
    }
    const_iterator &operator--()
    {
      --m_it;
      return *this;
    }
    const_iterator operator+(qsizetype n) const { return const_iterator(m_it + n); }
    const_iterator operator-(qsizetype n) const { return const_iterator(m_it - n); }
    qsizetype operator-(const_iterator other) const { return m_it - other.m_it; }
    bool operator==(const_iterator other) const { return m_it == other.m_it; }
    bool operator!=(const_iterator other) const { return m_it != other.m_it; }

  private:
    typename QList<Pointer>::const_iterator m_it;
  };
  using iterator = const_iterator;

  CJobRecords() = default;
  // Copies of plain records (fixtures, configuration items).
  CJobRecords(const QList<Record> &clRecords) // NOLINT: a plain list reads as records
  {
    m_clItems.reserve(clRecords.size());
    for (const Record &stRecord : clRecords)
      append(stRecord);
  }
  CJobRecords(std::initializer_list<Record> clRecords)
  {
    for (const Record &stRecord : clRecords)
      append(stRecord);
  }
  // A plain copy of every record.
  QList<Record> ToList() const
  {
    QList<Record> clOut;
    clOut.reserve(m_clItems.size());
    for (const Pointer &pRecord : m_clItems)
      clOut.append(*pRecord);
    return clOut;
  }

  qsizetype size() const { return m_clItems.size(); }
  qsizetype count() const { return m_clItems.size(); }
  bool isEmpty() const { return m_clItems.isEmpty(); }
  const Record &at(qsizetype i) const { return *m_clItems.at(i); }
  const Record &operator[](qsizetype i) const { return *m_clItems.at(i); }
  const Record &first() const { return *m_clItems.constFirst(); }
  const Record &last() const { return *m_clItems.constLast(); }
  const Record &constFirst() const { return *m_clItems.constFirst(); }
  const Record &constLast() const { return *m_clItems.constLast(); }
  const_iterator begin() const { return const_iterator(m_clItems.cbegin()); }
  const_iterator end() const { return const_iterator(m_clItems.cend()); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  // The shared record itself, for a second list that keeps it.
  const Pointer &Shared(qsizetype i) const { return m_clItems.at(i); }

  void append(const Record &stRecord) { m_clItems.append(std::make_shared<const Record>(stRecord)); }
  void append(const Pointer &pRecord) { m_clItems.append(pRecord); }
  void append(const CJobRecords &clOther) { m_clItems.append(clOther.m_clItems); }
  void insert(qsizetype i, const Record &stRecord) { m_clItems.insert(i, std::make_shared<const Record>(stRecord)); }
  void insert(qsizetype i, const CJobRecords &clOther)
  {
    QList<Pointer> clItems = m_clItems.mid(0, i);
    clItems.append(clOther.m_clItems);
    clItems.append(m_clItems.mid(i));
    m_clItems.swap(clItems);
  }
  // Replaces one record.
  void replace(qsizetype i, const Record &stRecord) { m_clItems[i] = std::make_shared<const Record>(stRecord); }
  void removeAt(qsizetype i) { m_clItems.removeAt(i); }
  void remove(qsizetype i, qsizetype n = 1) { m_clItems.remove(i, n); }
  void removeLast() { m_clItems.removeLast(); }
  void clear() { m_clItems.clear(); }
  // Shrinks, or grows with the given record.
  void resize(qsizetype n, const Record &stFill)
  {
    if (n < m_clItems.size())
      m_clItems.resize(n);
    else if (n > m_clItems.size())
      m_clItems.insert(m_clItems.size(), n - m_clItems.size(), std::make_shared<const Record>(stFill));
  }
  void resize(qsizetype n)
  {
    if (n < m_clItems.size())
      m_clItems.resize(n);
  }
  void reserve(qsizetype n) { m_clItems.reserve(n); }
  // Both hold the same records (pointer for pointer).
  bool SharesWith(const CJobRecords &clOther) const { return m_clItems == clOther.m_clItems; }

private:
  QList<Pointer> m_clItems;
};
