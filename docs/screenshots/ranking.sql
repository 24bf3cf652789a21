-- A leaderboard after some games, for ranking.script: give-ups at 0 and a
-- score reached twice, which the overlay leaves out or shows once.
CREATE TABLE scores(score INTEGER NOT NULL, date TEXT NOT NULL);
CREATE TABLE achievements(id TEXT PRIMARY KEY, value INTEGER NOT NULL, date TEXT NOT NULL);
INSERT INTO scores VALUES
  (0, '2026-11-01 10:00:00'), (57, '2026-11-01 10:05:00'), (12, '2026-11-02 21:13:00'),
  (0, '2026-11-03 08:00:00'), (121, '2026-11-04 19:42:10'), (57, '2026-11-05 11:00:00'),
  (33, '2026-11-06 12:30:00'), (8, '2026-11-06 13:00:00'), (19, '2026-11-07 22:01:00'),
  (64, '2026-11-08 07:45:00'), (5, '2026-11-09 09:09:00'), (41, '2026-11-10 18:18:00'),
  (3, '2026-11-11 17:17:00'), (2, '2026-11-12 16:16:00'), (0, '2026-11-12 16:20:00');
INSERT INTO achievements VALUES
  ('CgkI_solochain_001', 100, '2026-11-01 10:00:00'),
  ('CgkI_solochain_050', 100, '2026-11-01 10:05:00'),
  ('CgkI_solochain_100', 100, '2026-11-04 19:42:10');
