-- A small organisation chart with the rough edges real extracts have: branches of different
-- depths, a research lab and a joint venture whose parent units are missing from the extract,
-- and two task forces that name each other as their parent.
--
-- OrgUnits is the input table (one row per unit: its code, its parent's code, its name).
-- OrgLevels is the output table for four levels with descriptions: the unit's own columns,
-- three level groups (key, description, marker) and the marker of the unit's own level.

CREATE TABLE OrgUnits (
    Code       VARCHAR(10) NOT NULL,
    ParentCode VARCHAR(10),
    Name       VARCHAR(24)
);

INSERT INTO OrgUnits (Code, ParentCode, Name) VALUES
    ('CEO',  NULL,      'Executive Board'),
    ('FIN',  'CEO',     'Finance'),
    ('ACC',  'FIN',     'Accounting'),
    ('AP',   'ACC',     'Payables'),
    ('AR',   'ACC',     'Receivables'),
    ('TAX',  'FIN',     'Tax'),
    ('TRS',  'FIN',     'Treasury'),
    ('OPS',  'CEO',     'Operations'),
    ('LOG',  'OPS',     'Logistics'),
    ('WHN',  'LOG',     'Warehouse North'),
    ('WHS',  'LOG',     'Warehouse South'),
    ('FLT',  'WHS',     'Forklift Team'),
    ('MFG',  'OPS',     'Manufacturing'),
    ('PLY',  'MFG',     'Plant Lyon'),
    ('PLP',  'MFG',     'Plant Porto'),
    ('QA',   'MFG',     'Quality'),
    ('SAL',  'CEO',     'Sales'),
    ('SEU',  'SAL',     'Sales Europe'),
    ('SDE',  'SEU',     'Germany'),
    ('SFR',  'SEU',     'France'),
    ('SNA',  'SAL',     'Sales Americas'),
    ('SUS',  'SNA',     'United States'),
    ('HR',   'CEO',     'People'),
    ('REC',  'HR',      'Recruiting'),
    ('PAY',  'HR',      'Payroll'),
    ('IT',   'CEO',     'Information Tech'),
    ('DEV',  'IT',      'Development'),
    ('SUP',  'IT',      'Service Desk'),
    ('LAB1', 'RND',     'Battery Lab'),
    ('LAB2', 'RND',     'Materials Lab'),
    ('JVX',  'PARTNER', 'Joint Venture'),
    ('TFA',  'TFB',     'Task Force Alpha'),
    ('TFB',  'TFA',     'Task Force Beta');

CREATE TABLE OrgLevels (
    Code         VARCHAR(10),
    ParentCode   VARCHAR(10),
    Name         VARCHAR(24),
    Level_1      VARCHAR(10),
    Desc_1       VARCHAR(24),
    Prefix_1     CHAR(1),
    Level_2      VARCHAR(10),
    Desc_2       VARCHAR(24),
    Prefix_2     CHAR(1),
    Level_3      VARCHAR(10),
    Desc_3       VARCHAR(24),
    Prefix_3     CHAR(1),
    Child_Prefix CHAR(1)
);
