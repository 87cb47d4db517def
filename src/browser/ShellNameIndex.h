#pragma once

#include <QHash>
#include <QString>

#include <array>

struct ShellNode;

// A folder's children by name. Split in many small tables, so that it grows
// a little at a time: a single table of a hundred thousand names would
// copy them all at once each time it doubles.
class ShellNameIndex
{
public:
    ShellNode* value(const QString& name) const { return shard(name).value(name); }
    bool contains(const QString& name) const { return shard(name).contains(name); }
    void insert(const QString& name, ShellNode* node) { shard(name).insert(name, node); }
    void remove(const QString& name) { shard(name).remove(name); }
    void clear();

private:
    static constexpr size_t kShards = 64;
    static size_t shardOf(const QString& name) { return qHash(name, 0) % kShards; }
    QHash<QString, ShellNode*>& shard(const QString& name) { return m_shards[shardOf(name)]; }
    const QHash<QString, ShellNode*>& shard(const QString& name) const { return m_shards[shardOf(name)]; }

    std::array<QHash<QString, ShellNode*>, kShards> m_shards;
};
