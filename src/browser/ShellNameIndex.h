#pragma once

#include <QHash>
#include <QString>

#include <array>
#include <memory>

struct ShellNode;

// A folder's children by name. Split in many small tables, so that it grows
// a little at a time: a single table of a hundred thousand names would
// copy them all at once each time it doubles. The tables are made with the
// first name (every node has an index, few have children).
class ShellNameIndex
{
public:
    ShellNode* value(const QString& name) const { return m_shards ? shard(name).value(name) : nullptr; }
    bool contains(const QString& name) const { return m_shards && shard(name).contains(name); }
    void insert(const QString& name, ShellNode* node);
    void remove(const QString& name);
    void clear() { m_shards.reset(); }

private:
    static constexpr size_t kShards = 64;
    using Shards = std::array<QHash<QString, ShellNode*>, kShards>;
    static size_t shardOf(const QString& name) { return qHash(name, 0) % kShards; }
    const QHash<QString, ShellNode*>& shard(const QString& name) const { return (*m_shards)[shardOf(name)]; }

    std::unique_ptr<Shards> m_shards;
};
